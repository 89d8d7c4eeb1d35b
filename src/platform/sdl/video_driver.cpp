/*
 * Compares the chosen driver's name with the two that show nothing, then with the requested list,
 * and composes the message only on refusal.
 */
#include "platform/sdl/video_driver.h"

#include <strings.h>

#include <string_view>

namespace zavok {

namespace {

bool Named(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // The views do not end in a null, so equal lengths are checked first; this also keeps a
        // mere prefix from matching.
        if (item.size() == name.size() && strncasecmp(item.data(), name.data(), name.size()) == 0) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

bool VideoDriverShowsTheGame(const char* chosen, const char* requested, std::string& why) {
    // A null choice becomes an empty name, which matches neither driver and is accepted.
    const std::string_view driver = chosen ? chosen : "";
    if (!Named("offscreen,dummy", driver) || (requested && Named(requested, driver))) return true;
    why = "no display to open the window on (SDL fell back on its '" + std::string(driver) +
          "' video driver; is DISPLAY set?); set SDL_VIDEODRIVER=" + std::string(driver) +
          " to run without a window on purpose";
    return false;
}

}  // namespace zavok
