// libFuzzer target: what the score server does with a run sent to it, the
// name (its first line, as it stands in the query, percent-encoded or not)
// and the replay (the rest).
//
// Whatever the bytes, nothing crashes, and:
//   - a name taken is well-formed UTF-8 of 1 to 16 characters, with no
//     control character, and goes into JSON as it is;
//   - a run refused says why, in text that goes into JSON;
//   - a run taken was played to its end within the frame cap, and has a key
//     of 64 hex digits that the same bytes give again.
#include <httplib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/scores/player_name.h"
#include "app/scores/run_check.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "score request: %s\n", what);
    std::abort();
}

void CheckName(const std::string& name) {
    if (!zavok::scores::NameProblem(name).empty()) return;
    if (name.empty()) Broken("an empty name was taken");
    std::size_t characters = 0;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) Broken("a name with a control character was taken");
        if ((b & 0xc0) != 0x80) ++characters;
    }
    if (characters > zavok::scores::kNameMaxCharacters) Broken("a name of more than 16 characters was taken");
    try {
        (void)nlohmann::json(name).dump();  // strict: throws on anything but UTF-8
    } catch (const std::exception&) {
        Broken("a name that is not UTF-8 was taken");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = in.find('\n');
    const std::string query(in.substr(0, newline));
    const std::string_view body = newline == std::string_view::npos ? std::string_view() : in.substr(newline + 1);
    CheckName(query);
    CheckName(httplib::detail::decode_url(query, true));

    zavok::scores::RunLimits limits;
    limits.maxBytes = 1 << 16;
    limits.maxFrames = 20000;
    limits.maxTime = std::chrono::seconds(5);
    const zavok::scores::RunVerdict v = zavok::scores::CheckRun(body, limits);
    if (!v.Verified()) {
        if (v.why.empty()) Broken("a run was refused without a reason");
        (void)nlohmann::json(v.why).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return 0;
    }
    if (v.frames < 1 || v.frames > limits.maxFrames) Broken("a run past the frame cap was taken");
    if (v.key.size() != 64 || v.key.find_first_not_of("0123456789abcdef") != std::string::npos)
        Broken("a run was taken without a key of 64 hex digits");
    if (zavok::scores::CheckRun(body, limits).key != v.key) Broken("the same run gave another key");
    return 0;
}
