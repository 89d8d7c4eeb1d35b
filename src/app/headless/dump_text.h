// The dump's pieces of text, written straight into the dump's buffer:
// numbers, strings, and texts kept while the values they were written from
// stay the same. Shared by the frame's state and its drawing.
#pragma once
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/float_chars.h"
#include "app/headless/dump.h"

namespace zavok {

struct DrawOp;

namespace dump_text {

// Every piece of an object (its head, one list entry, one drawing) is
// written after making room for its largest size, so the writing itself
// checks nothing. A float takes at most 15 characters, an integer 20.
inline constexpr std::size_t kPiece = 512;

// A fixed piece of text, its length known when compiled.
template <std::size_t N>
inline char* Lit(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* Uint(char* p, std::uint64_t v) {
    if (v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v < 100) {
        std::memcpy(p, kDigitPairs + 2 * v, 2);
        return p + 2;
    }
    char tmp[20];
    char* const end = tmp + sizeof tmp;
    char* q = end;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * v, 2);
    } else {
        *--q = static_cast<char>('0' + v);
    }
    const auto n = static_cast<std::size_t>(end - q);
    std::memcpy(p, q, n);
    return p + n;
}

inline char* Int(char* p, long long v) {
    if (v < 0) {
        *p++ = '-';
        return Uint(p, 0ull - static_cast<unsigned long long>(v));
    }
    return Uint(p, static_cast<unsigned long long>(v));
}

// The shortest decimal that reads back to the same float; JSON has no NaN.
// Most values of a frame are whole numbers or repeat (a volley of shots
// shares its position and speed), so those skip the general conversion:
// whole numbers under 100000 print as integers (which is what the shortest
// form is for them), the others go through a small cache of recent values.
inline char* Float(char* p, float v) {
    if (v > -100000.0f && v < 100000.0f) {
        const int i = static_cast<int>(v);
        if (static_cast<float>(i) == v && (i != 0 || !std::signbit(v))) return Int(p, i);
    }
    if (!std::isfinite(v)) return Lit(p, "null");
    // The keys apart from the texts, so that a miss looks at little memory.
    struct Cache {
        std::uint32_t bits[4096] = {};
        std::uint8_t size[4096] = {};  // 0: empty
        char text[4096][16] = {};
    };
    thread_local std::unique_ptr<Cache> cache;
    if (!cache) cache = std::make_unique<Cache>();
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const std::uint32_t k = (bits * 2654435761u) >> 20;
    char* const text = cache->text[k];
    if (cache->size[k] == 0 || cache->bits[k] != bits) {
        const auto r = FloatToChars(text, text + 16, v);
        cache->bits[k] = bits;
        cache->size[k] = static_cast<std::uint8_t>(r.ptr - text);
    }
    std::memcpy(p, text, 16);
    return p + cache->size[k];
}

// Nothing to escape.
inline bool Plain(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
}

// A JSON string; makes its own room (an escaped character takes six).
inline char* Str(DumpWriter& w, char* p, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    p = w.Room(p, s.size() * 6 + 2);
    *p++ = '"';
    // Names and texts are nearly always plain: copied whole.
    if (Plain(s)) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
        *p++ = '"';
        return p;
    }
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = ch;
        } else if (c < 0x20 || c >= 0x7f) {
            p = Lit(p, "\\u00");
            *p++ = kHex[c >> 4];
            *p++ = kHex[c & 15];
        } else {
            *p++ = ch;
        }
    }
    *p++ = '"';
    return p;
}

inline char* StrList(DumpWriter& w, char* p, const std::vector<std::string>& v) {
    p = w.Room(p, kPiece);
    *p++ = '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) *p++ = ',';
        p = Str(w, p, v[i]);
        p = w.Room(p, kPiece);
    }
    *p++ = ']';
    return p;
}

// A text kept with the values it was written from (their bits), written
// again only when they change: drawings, and parts of entries, that come
// back the same from one to the next.
template <std::size_t Words, std::size_t Size>
struct Kept {
    std::uint32_t key[Words] = {};
    std::uint32_t size = 0;  // 0: empty
    char text[Size];
    // Copies the text kept for `k` to `p`, having `write` write it first when
    // the values changed.
    template <typename F>
    char* Put(char* p, const std::uint32_t (&k)[Words], F&& write) {
        if (size == 0 || std::memcmp(k, key, sizeof key) != 0) {
            size = static_cast<std::uint32_t>(write(text) - text);
            std::memcpy(key, k, sizeof key);
        }
        std::memcpy(p, text, size);
        return p + size;
    }
};

// The bits of floats, as a key.
template <std::size_t N>
inline void Bits(std::uint32_t* key, const float (&f)[N]) {
    std::memcpy(key, f, sizeof f);
}

// One drawing of the frame, with room made for a piece beforehand: a
// rectangle or a line, or else a picture or a text.
char* Shape(DumpWriter& w, char* p, const DrawOp& d);
char* Draw(DumpWriter& w, char* p, const DrawOp& d);

}  // namespace dump_text
}  // namespace zavok
