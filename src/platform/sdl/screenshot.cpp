#include "platform/sdl/screenshot.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>

namespace zavok {

namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ScreenshotFolder(const char* picturesDir, const char* home) {
    if (IsFolder(picturesDir)) return picturesDir;
    if (IsFolder(home)) return home;
    return ".";
}

std::string ScreenshotPath(const std::string& folder, const std::tm& when,
                           const std::function<bool(const std::string&)>& taken) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    base += "zavok-";
    base += stamp;
    std::string path = base + ".png";
    for (int n = 1; taken(path); ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

bool WriteRgbaPng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr);
    png_image_free(&image);
    if (!ok) std::remove(path.c_str());
    return ok != 0;
}

}  // namespace zavok
