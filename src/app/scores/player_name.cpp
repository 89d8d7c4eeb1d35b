#include "app/scores/player_name.h"

#include <cstdint>

namespace zavok::scores {

namespace {

// The next character of UTF-8 at `i` (moved past it), or false when the
// bytes there are not a well-formed character (overlong, a surrogate, past
// U+10FFFF, cut short).
bool NextCharacter(std::string_view s, std::size_t& i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b = byte(i);
    std::size_t n = 0;
    char32_t least = 0;
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    }
    if ((b & 0xe0) == 0xc0) {
        n = 1, c = b & 0x1f, least = 0x80;
    } else if ((b & 0xf0) == 0xe0) {
        n = 2, c = b & 0x0f, least = 0x800;
    } else if ((b & 0xf8) == 0xf0) {
        n = 3, c = b & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (i + n >= s.size()) return false;  // cut short
    for (std::size_t k = 1; k <= n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return false;
        c = (c << 6) | (byte(i + k) & 0x3f);
    }
    i += n + 1;
    return c >= least && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

// Control characters, the bidirectional controls and marks, and the other
// characters that show nothing yet change how the text around them reads.
bool Hidden(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;  // C0, DEL, C1
    constexpr struct {
        char32_t from, to;
    } kHidden[] = {
        {0x00ad, 0x00ad},  // soft hyphen
        {0x034f, 0x034f},  // combining grapheme joiner
        {0x061c, 0x061c},  // Arabic letter mark
        {0x115f, 0x1160},  // Hangul fillers
        {0x180e, 0x180e},  // Mongolian vowel separator
        {0x200b, 0x200f},  // zero-width characters, left-to-right and right-to-left marks
        {0x2028, 0x202e},  // line and paragraph separators, bidirectional embeddings and overrides
        {0x2060, 0x206f},  // word joiner, invisible operators, bidirectional isolates
        {0x3164, 0x3164},  // Hangul filler
        {0xfe00, 0xfe0f},  // variation selectors
        {0xfeff, 0xfeff},  // byte order mark
        {0xfff0, 0xfffb},  // interlinear annotations and specials
        {0xfffe, 0xffff},  // not characters
        {0xe0000, 0xe0fff},  // tags and more variation selectors
    };
    for (const auto& r : kHidden)
        if (c >= r.from && c <= r.to) return true;
    return false;
}

}  // namespace

std::string NameProblem(std::string_view name) {
    if (name.empty()) return "a name is needed (1 to 16 characters)";
    std::size_t i = 0, count = 0;
    char32_t c = 0;
    while (i < name.size()) {
        if (!NextCharacter(name, i, c)) return "the name is not well-formed UTF-8";
        if (Hidden(c)) return "the name holds a control or invisible formatting character";
        if (++count > kNameMaxCharacters) return "the name is longer than 16 characters";
    }
    if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a space";
    return {};
}

}  // namespace zavok::scores
