// The frame's drawing in the dump: one JSON object per drawing.
#include "app/headless/dump_text.h"
#include "platform/headless/headless.h"

namespace zavok::dump_text {

namespace {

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

}  // namespace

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

}  // namespace zavok::dump_text
