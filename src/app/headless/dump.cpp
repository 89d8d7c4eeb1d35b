/*
 * Writes the game's state as text, one JSON object to a line. Frame walks the game's owners three
 * times, and Fields passes each chosen member to the Value overload for its type. Text goes
 * straight to a write pointer that every helper takes and returns moved on. Asking for room can
 * empty or replace the buffer, so only the returned pointer may be used afterwards.
 */
#include "app/headless/dump.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "app/headless/dump_text.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {

namespace {

using namespace dump_text;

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
// A bool lands here too and prints as 1 or 0, not true or false.
template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
char* Value(DumpWriter&, char* p, T v) {
    return Int(p, static_cast<long long>(v));
}
// Asks for no room itself: the key, brackets, commas and numbers together must fit in the kPiece
// that Fields made.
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
        // Only kUndumped counts inside a list: an entry's field marked kDumpHead is written with
        // the others.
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
        // Room is made anew for each field, so an owner may be longer than one piece although a
        // single field of numbers may not.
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
    // Cleared so that Fail cannot report an older error; if the write leaves it at 0, Fail uses
    // EIO.
    errno = 0;
    // After a failure the text is dropped but the buffer is still rewound, so callers can go on
    // writing.
    if (n && !failed_ && std::fwrite(buf_.get(), 1, n, out_) != n) Fail();
    p_ = buf_.get();
}

char* DumpWriter::MoreRoom(char* p, std::size_t n) {
    Spill(p);
    // A string of 30000 characters asks for 180002 bytes, more than the 131072 at the start. Spill
    // has already emptied the old buffer, so replacing it loses nothing.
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
    // Str may have used up the room made above, so it is made again.
    p = Room(p, 4 * kPiece);
    p = Lit(p, ",\"ms\":");
    p = Int(p, g.pf.Millis());
    // The head's keys first, then each named owner's object, then the
    // fields of the owners without a name (the lists).
    const auto inHead = [](unsigned marks) { return (marks & (kUndumped | kDumpHead)) == kDumpHead; };
    // A field marked kUndumped matches neither test, even with kDumpHead set.
    const auto inObject = [](unsigned marks) { return !(marks & (kUndumped | kDumpHead)); };
    g.VisitOwners([&](const char*, const auto& owner) { p = Fields(*this, p, owner, false, inHead); });
    g.VisitOwners([&](const char* name, const auto& owner) {
        if (!name) return;
        p = Room(p, kPiece);
        p = Lit(p, ",\"");
        // The name is a pointer, not an array, so Lit cannot take its length from the type. It is
        // copied unescaped.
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
    // Until here only the local pointer has moved on; Exit, Flush and the next Frame continue from
    // p_.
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
    // Cleared again, since the write in Spill may have set it.
    errno = 0;
    if (!failed_ && std::fflush(out_) != 0) Fail();
    return !failed_;
}

}  // namespace zavok
