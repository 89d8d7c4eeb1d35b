#include "platform/headless/dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/float_chars.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {

namespace {

// Every piece of an object (its head, one list entry, one drawing) is
// written after making room for its largest size, so the writing itself
// checks nothing. A float takes at most 15 characters, an integer 20.
constexpr std::size_t kPiece = 512;

// A fixed piece of text, its length known when compiled.
template <std::size_t N>
inline char* Lit(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

constexpr char kDigitPairs[] =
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
char* Float(char* p, float v) {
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
bool Plain(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
}

// A JSON string; makes its own room (an escaped character takes six).
char* Str(DumpWriter& w, char* p, std::string_view s) {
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

char* StrList(DumpWriter& w, char* p, const std::vector<std::string>& v) {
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

char* Looks(char* p, const DrawState& s) {
    p = Lit(p, ",\"colour\":[");
    p = Int(p, s.r);
    *p++ = ',';
    p = Int(p, s.g);
    *p++ = ',';
    p = Int(p, s.b);
    p = Lit(p, "],\"alpha\":");
    p = Float(p, s.alpha);
    switch (s.blend) {
        case Blend::Mask: return Lit(p, ",\"blend\":\"mask\"}");
        case Blend::Add: return Lit(p, ",\"blend\":\"add\"}");
        case Blend::Alpha: break;
    }
    return Lit(p, ",\"blend\":\"alpha\"}");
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
void Bits(std::uint32_t* key, const float (&f)[N]) {
    std::memcpy(key, f, sizeof f);
}

// A picture's drawing ends with the drawing state, which most drawings
// share with the one before (a volley of flames, the letters of a text).
char* Tail(char* p, const DrawState& s) {
    thread_local Kept<8, 192> last;
    std::uint32_t key[8];
    Bits(key, {s.alpha, s.scaleX, s.scaleY, s.rotation});
    key[4] = static_cast<std::uint32_t>(s.r);
    key[5] = static_cast<std::uint32_t>(s.g);
    key[6] = static_cast<std::uint32_t>(s.b);
    key[7] = static_cast<std::uint32_t>(s.blend);
    return last.Put(p, key, [&](char* q) {
        q = Lit(q, ",\"rotation\":");
        q = Float(q, s.rotation);
        q = Lit(q, ",\"scale\":[");
        q = Float(q, s.scaleX);
        *q++ = ',';
        q = Float(q, s.scaleY);
        *q++ = ']';
        return Looks(q, s);
    });
}

// `{"op":"image","name":"NAME","frame":`, kept for the last few pictures.
char* ImageHead(DumpWriter& w, char* p, const DrawOp& d) {
    static constexpr char kOpen[] = "{\"op\":\"image\",\"name\":\"";
    static constexpr char kClose[] = "\",\"frame\":";
    const std::string_view name = d.Name();
    constexpr std::size_t kLongest = 64;
    struct Kept {
        std::size_t nameSize = 0;
        std::uint32_t size = 0;  // 0: empty
        char text[sizeof kOpen + kLongest + sizeof kClose];
    };
    thread_local Kept kept[16];
    Kept& k = kept[(reinterpret_cast<std::uintptr_t>(d.picture) >> 4) & 15];
    // The name is compared by its text: an address alone could be reused.
    if (k.size != 0 && k.nameSize == name.size() && std::memcmp(k.text + sizeof kOpen - 1, name.data(), name.size()) == 0) {
        std::memcpy(p, k.text, k.size);
        return p + k.size;
    }
    if (name.size() > kLongest || !Plain(name)) {
        p = Lit(p, "{\"op\":\"image\",\"name\":");
        p = Str(w, p, name);
        p = w.Room(p, kPiece);
        return Lit(p, ",\"frame\":");
    }
    char* q = Lit(k.text, kOpen);
    std::memcpy(q, name.data(), name.size());
    q = Lit(q + name.size(), kClose);
    k.nameSize = name.size();
    k.size = static_cast<std::uint32_t>(q - k.text);
    std::memcpy(p, k.text, k.size);
    return p + k.size;
}

// One drawing, with room made for a piece beforehand; only pictures and
// texts make more (rectangles and lines are also written outside the buffer).
char* Draw(DumpWriter& w, char* p, const DrawOp& d) {
    switch (d.kind) {
        case DrawOp::Clear: return Lit(p, "{\"op\":\"clear\"}");
        case DrawOp::Flip: return Lit(p, "{\"op\":\"flip\"}");
        case DrawOp::Image:
            p = ImageHead(w, p, d);
            p = Int(p, d.frame);
            p = Lit(p, ",\"x\":");
            p = Float(p, d.x);
            p = Lit(p, ",\"y\":");
            p = Float(p, d.y);
            return Tail(p, d.state);
        case DrawOp::Rect:
            p = Lit(p, "{\"op\":\"rect\",\"x\":");
            p = Float(p, d.x);
            p = Lit(p, ",\"y\":");
            p = Float(p, d.y);
            p = Lit(p, ",\"w\":");
            p = Float(p, d.x2);
            p = Lit(p, ",\"h\":");
            p = Float(p, d.y2);
            break;
        case DrawOp::Line:
            p = Lit(p, "{\"op\":\"line\",\"x1\":");
            p = Float(p, d.x);
            p = Lit(p, ",\"y1\":");
            p = Float(p, d.y);
            p = Lit(p, ",\"x2\":");
            p = Float(p, d.x2);
            p = Lit(p, ",\"y2\":");
            p = Float(p, d.y2);
            break;
        case DrawOp::Text:
            p = Lit(p, "{\"op\":\"text\",\"text\":");
            p = Str(w, p, d.Name());
            p = w.Room(p, kPiece);
            p = Lit(p, ",\"x\":");
            p = Float(p, d.x);
            p = Lit(p, ",\"y\":");
            p = Float(p, d.y);
            break;
    }
    return Looks(p, d.state);
}

// Rectangles and lines come back the same from frame to frame (the level's
// scanlines are 120 lines a frame): their texts are kept by what they print.
char* Shape(DumpWriter& w, char* p, const DrawOp& d) {
    thread_local std::unique_ptr<Kept<9, 240>[]> kept;  // the longest shape is under 200
    if (!kept) kept.reset(new Kept<9, 240>[256]());
    std::uint32_t key[9];
    Bits(key, {d.x, d.y, d.x2, d.y2, d.state.alpha});
    key[5] = static_cast<std::uint32_t>(d.state.r);
    key[6] = static_cast<std::uint32_t>(d.state.g);
    key[7] = static_cast<std::uint32_t>(d.state.b);
    key[8] = static_cast<std::uint32_t>(d.kind) << 8 | static_cast<std::uint32_t>(d.state.blend);
    std::uint32_t h = 0;
    for (const std::uint32_t b : key) h = (h ^ b) * 0x9e3779b1u;
    return kept[h >> 24].Put(p, key, [&](char* q) { return Draw(w, q, d); });
}

// A value of the game's state.
char* Value(DumpWriter&, char* p, float v) { return Float(p, v); }
char* Value(DumpWriter& w, char* p, Weapon v) { return Str(w, p, WeaponName(v)); }
char* Value(DumpWriter& w, char* p, Screen v) { return Str(w, p, ScreenName(v)); }
char* Value(DumpWriter&, char* p, const ShotColour& c) {
    p = Lit(p, "[");
    p = Int(p, c.r);
    *p++ = ',';
    p = Int(p, c.g);
    *p++ = ',';
    p = Int(p, c.b);
    return Lit(p, "]");
}
template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
char* Value(DumpWriter&, char* p, T v) {
    return Int(p, static_cast<long long>(v));
}
template <typename T, std::size_t N>
char* Value(DumpWriter& w, char* p, const std::array<T, N>& v) {
    *p++ = '[';
    for (std::size_t i = 0; i < N; ++i) {
        if (i) *p++ = ',';
        p = Value(w, p, v[i]);
    }
    *p++ = ']';
    return p;
}

// The fields of one owner (or list entry) that `want` picks, each as
// `"key":value` after a comma (none before the first when `first`).
template <typename Owner, typename Pick>
char* Fields(DumpWriter& w, char* p, const Owner& owner, bool first, Pick&& want);

// A list, oldest entry first, each entry within one piece.
template <typename T>
char* Value(DumpWriter& w, char* p, const ObjectList<T>& list) {
    *p++ = '[';
    bool first = true;
    list.ForEach([&](const T& entry) {
        p = w.Room(p, kPiece);
        if (!first) *p++ = ',';
        first = false;
        *p++ = '{';
        p = Fields(w, p, entry, true, [](unsigned marks) { return !(marks & kUndumped); });
        *p++ = '}';
    });
    *p++ = ']';
    return p;
}

template <typename Owner, typename Pick>
char* Fields(DumpWriter& w, char* p, const Owner& owner, bool first, Pick&& want) {
    Owner::Fields([&](const auto& key, auto member, unsigned marks, int) {
        if (!want(marks)) return;
        p = w.Room(p, kPiece);
        if (!first) *p++ = ',';
        first = false;
        *p++ = '"';
        p = Lit(p, key);
        *p++ = '"';
        *p++ = ':';
        p = Value(w, p, owner.*member);
    });
    return p;
}

}  // namespace

DumpWriter::DumpWriter(std::FILE* out) : out_(out), buf_(new char[kSize]), p_(buf_.get()) {}

void DumpWriter::Spill(char* p) {
    const auto n = static_cast<std::size_t>(p - buf_.get());
    if (n && !failed_ && std::fwrite(buf_.get(), 1, n, out_) != n) failed_ = true;
    p_ = buf_.get();
}

char* DumpWriter::MoreRoom(char* p, std::size_t n) {
    Spill(p);
    if (n > size_) {  // a text longer than the whole buffer
        size_ = n;
        buf_.reset(new char[size_]);
        p_ = buf_.get();
    }
    return p_;
}

void DumpWriter::Frame(std::int64_t frame, const char* screen, Game& g, const HeadlessPlatform& pf, bool draws) {
    char* p = Room(p_, 4 * kPiece);
    p = Lit(p, "{\"frame\":");
    p = Int(p, frame);
    p = Lit(p, ",\"screen\":");
    p = Str(*this, p, screen);
    p = Room(p, 4 * kPiece);
    p = Lit(p, ",\"ms\":");
    p = Int(p, g.pf.Millis());
    // The head's keys first, then each named owner's object, then the
    // fields of the owners without a name (the lists).
    const auto inHead = [](unsigned marks) { return (marks & (kUndumped | kDumpHead)) == kDumpHead; };
    const auto inObject = [](unsigned marks) { return !(marks & (kUndumped | kDumpHead)); };
    g.VisitOwners([&](const char*, const auto& owner) { p = Fields(*this, p, owner, false, inHead); });
    g.VisitOwners([&](const char* name, const auto& owner) {
        if (!name) return;
        p = Room(p, kPiece);
        p = Lit(p, ",\"");
        const std::size_t n = std::strlen(name);
        std::memcpy(p, name, n);
        p += n;
        p = Lit(p, "\":{");
        p = Fields(*this, p, owner, true, inObject);
        *p++ = '}';
    });
    g.VisitOwners([&](const char* name, const auto& owner) {
        if (!name) p = Fields(*this, p, owner, false, inObject);
    });

    p = Room(p, kPiece);
    p = Lit(p, ",\"sounds\":");
    p = StrList(*this, p, pf.started);
    p = Lit(p, ",\"stopped\":");
    p = StrList(*this, p, pf.stopped);
    if (draws) {
        p = Lit(p, ",\"draws\":[");
        for (std::size_t i = 0; i < pf.draws.size(); ++i) {
            p = Room(p, kPiece);
            if (i) *p++ = ',';
            const DrawOp& d = pf.draws[i];
            p = d.kind == DrawOp::Line || d.kind == DrawOp::Rect ? Shape(*this, p, d) : Draw(*this, p, d);
        }
        p = Room(p, kPiece);
        *p++ = ']';
    }
    p = Room(p, kPiece);
    p = Lit(p, "}\n");
    p_ = p;
}

void DumpWriter::Exit(std::int64_t frame, int status) {
    char* p = Room(p_, kPiece);
    p = Lit(p, "{\"frame\":");
    p = Int(p, frame);
    p = Lit(p, ",\"exit\":");
    p = Int(p, status);
    p = Lit(p, "}\n");
    p_ = p;
}

bool DumpWriter::Flush() {
    Spill(p_);
    if (!failed_ && std::fflush(out_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace zavok
