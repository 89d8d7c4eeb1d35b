#include "platform/printable.h"

namespace zavok {

namespace {

void Hex(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

// The length of the well-formed UTF-8 character at text[i] (2 to 4 bytes),
// or 0 when the bytes there are not one: a stray continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF, or cut short.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) n = 2;
    else if (lead == 0xe0) n = 3, lo = 0xa0;
    else if (lead == 0xed) n = 3, hi = 0x9f;
    else if (lead >= 0xe1 && lead <= 0xef) n = 3;
    else if (lead == 0xf0) n = 4, lo = 0x90;
    else if (lead == 0xf4) n = 4, hi = 0x8f;
    else if (lead >= 0xf1 && lead <= 0xf3) n = 4;
    if (n == 0 || i + n > text.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xbf) return 0;
    return n;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(text, i);
            // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
            if (n == 0 || (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)) {
                Hex(out, c);
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7f) Hex(out, c);
                else out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

}  // namespace zavok
