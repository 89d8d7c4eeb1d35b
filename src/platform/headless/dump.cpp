#include "platform/headless/dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {

namespace {

// A fixed piece of text, its length known when compiled.
template <std::size_t N>
void Lit(std::string& o, const char (&text)[N]) {
    o.append(text, N - 1);
}

void Int(std::string& o, long long v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    o.append(b, r.ptr);
}

// The shortest decimal that reads back to the same float; JSON has no NaN.
// Most values of a frame are whole numbers or repeat (a volley of shots
// shares its position and speed), so those skip the general conversion:
// whole numbers under 100000 print as integers (which is what the shortest
// form is for them), the others go through a small cache of recent values.
void Float(std::string& o, float v) {
    if (!std::isfinite(v)) {
        Lit(o, "null");
        return;
    }
    if (v > -100000.0f && v < 100000.0f) {
        const int i = static_cast<int>(v);
        if (static_cast<float>(i) == v && (i != 0 || !std::signbit(v))) {
            Int(o, i);
            return;
        }
    }
    struct Cached {
        std::uint32_t bits = 0;
        std::uint8_t size = 0;
        char text[19] = {};
    };
    thread_local Cached cache[512];
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Cached& c = cache[(bits * 2654435761u) >> 23];
    if (c.size == 0 || c.bits != bits) {
        const auto r = std::to_chars(c.text, c.text + sizeof c.text, v);
        c.bits = bits;
        c.size = static_cast<std::uint8_t>(r.ptr - c.text);
    }
    o.append(c.text, c.size);
}

void Str(std::string& o, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    o += '"';
    // Names and texts are nearly always plain: copied whole.
    if (std::all_of(s.begin(), s.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        })) {
        o.append(s);
        o += '"';
        return;
    }
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            o += '\\';
            o += ch;
        } else if (c < 0x20 || c >= 0x7f) {
            Lit(o, "\\u00");
            o += kHex[c >> 4];
            o += kHex[c & 15];
        } else {
            o += ch;
        }
    }
    o += '"';
}

void StrList(std::string& o, const std::vector<std::string>& v) {
    o += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) o += ',';
        Str(o, v[i]);
    }
    o += ']';
}

const char* BlendName(Blend b) {
    switch (b) {
        case Blend::Mask: return "mask";
        case Blend::Alpha: return "alpha";
        case Blend::Add: return "add";
    }
    return "alpha";
}

void Looks(std::string& o, const DrawState& s) {
    Lit(o, ",\"colour\":[");
    Int(o, s.r);
    o += ',';
    Int(o, s.g);
    o += ',';
    Int(o, s.b);
    Lit(o, "],\"alpha\":");
    Float(o, s.alpha);
    Lit(o, ",\"blend\":\"");
    o += BlendName(s.blend);
    o += '"';
}

void Draw(std::string& o, const DrawOp& d) {
    switch (d.kind) {
        case DrawOp::Clear: Lit(o, "{\"op\":\"clear\"}"); return;
        case DrawOp::Flip: Lit(o, "{\"op\":\"flip\"}"); return;
        case DrawOp::Image:
            Lit(o, "{\"op\":\"image\",\"name\":");
            Str(o, d.name);
            Lit(o, ",\"frame\":");
            Int(o, d.frame);
            Lit(o, ",\"x\":");
            Float(o, d.x);
            Lit(o, ",\"y\":");
            Float(o, d.y);
            Lit(o, ",\"rotation\":");
            Float(o, d.state.rotation);
            Lit(o, ",\"scale\":[");
            Float(o, d.state.scaleX);
            o += ',';
            Float(o, d.state.scaleY);
            o += ']';
            break;
        case DrawOp::Rect:
            Lit(o, "{\"op\":\"rect\",\"x\":");
            Float(o, d.x);
            Lit(o, ",\"y\":");
            Float(o, d.y);
            Lit(o, ",\"w\":");
            Float(o, d.x2);
            Lit(o, ",\"h\":");
            Float(o, d.y2);
            break;
        case DrawOp::Line:
            Lit(o, "{\"op\":\"line\",\"x1\":");
            Float(o, d.x);
            Lit(o, ",\"y1\":");
            Float(o, d.y);
            Lit(o, ",\"x2\":");
            Float(o, d.x2);
            Lit(o, ",\"y2\":");
            Float(o, d.y2);
            break;
        case DrawOp::Text:
            Lit(o, "{\"op\":\"text\",\"text\":");
            Str(o, d.name);
            Lit(o, ",\"x\":");
            Float(o, d.x);
            Lit(o, ",\"y\":");
            Float(o, d.y);
            break;
    }
    Looks(o, d.state);
    o += '}';
}

// Appends `,"key":[` ... `]` over a list, oldest first.
template <typename T, typename F>
void List(std::string& o, const char* key, const ObjectList<T>& list, F&& one) {
    Lit(o, ",\"");
    o += key;
    Lit(o, "\":[");
    bool first = true;
    list.ForEach([&](const T& v) {
        if (!first) o += ',';
        first = false;
        one(v);
    });
    o += ']';
}

}  // namespace

void DumpWriter::Frame(std::int64_t frame, const char* screen, Game& g, const HeadlessPlatform& pf, bool draws) {
    std::string& o = buf_;
    Lit(o, "{\"frame\":");
    Int(o, frame);
    Lit(o, ",\"screen\":");
    Str(o, screen);
    Lit(o, ",\"ms\":");
    Int(o, g.pf.Millis());
    Lit(o, ",\"levelFrame\":");
    Int(o, g.levelFrame);
    Lit(o, ",\"score\":");
    Int(o, g.score);
    Lit(o, ",\"lives\":");
    Int(o, g.lives);
    Lit(o, ",\"bestScore\":");
    Int(o, g.bestScore);
    Lit(o, ",\"bossEnergy\":");
    Int(o, g.bossEnergy);

    Lit(o, ",\"dragon\":{\"x\":");
    Float(o, g.dragonX);
    Lit(o, ",\"y\":");
    Float(o, g.dragonY);
    Lit(o, ",\"speedX\":");
    Float(o, g.dragonSpeedX);
    Lit(o, ",\"speedY\":");
    Float(o, g.dragonSpeedY);
    Lit(o, ",\"frame\":");
    Int(o, g.dragonFrame);
    Lit(o, ",\"weapon\":");
    Str(o, WeaponName(g.dragonWeapon));
    Lit(o, ",\"fireDelay\":");
    Int(o, g.fireDelay);
    Lit(o, ",\"firing\":");
    Int(o, g.dragonFiring);
    Lit(o, ",\"hit\":");
    Int(o, g.dragonHit);
    Lit(o, ",\"dead\":");
    Int(o, g.dragonDead);
    Lit(o, ",\"angle\":");
    Float(o, g.dragonAngle);
    Lit(o, ",\"spin\":");
    Float(o, g.dragonSpin);
    Lit(o, ",\"fallSpeed\":");
    Float(o, g.dragonFallSpeed);
    Lit(o, ",\"tintG\":");
    Int(o, g.dragonTintG);
    Lit(o, ",\"tintB\":");
    Int(o, g.dragonTintB);
    Lit(o, ",\"scoreStage\":");
    Int(o, g.scoreStage);
    Lit(o, ",\"wingFrame\":");
    Int(o, g.wingFrame);

    Lit(o, "},\"boss\":{\"x\":");
    Int(o, g.bossX);
    Lit(o, ",\"y\":");
    Int(o, g.bossY);
    Lit(o, ",\"frame\":");
    Int(o, g.bossFrame);
    Lit(o, ",\"alpha\":");
    Float(o, g.bossAlpha);
    Lit(o, ",\"sweep\":");
    Int(o, g.bossSweep);
    Lit(o, ",\"sweepStep\":");
    Int(o, g.bossSweepStep);
    Lit(o, ",\"runLeft\":");
    Int(o, g.bossRunLeft);
    Lit(o, ",\"stepX\":");
    Int(o, g.bossStepX);
    Lit(o, ",\"stepY\":");
    Int(o, g.bossStepY);
    Lit(o, ",\"gaugeStep\":");
    Int(o, g.bossGaugeStep);

    Lit(o, "},\"scenery\":{\"sky\":[");
    Int(o, g.skyX[0]);
    o += ',';
    Int(o, g.skyX[1]);
    Lit(o, "],\"rocks\":[");
    Int(o, g.rockX[0]);
    o += ',';
    Int(o, g.rockX[1]);
    Lit(o, "],\"skyTint\":[");
    Int(o, g.skyTint[0]);
    o += ',';
    Int(o, g.skyTint[1]);
    o += ',';
    Int(o, g.skyTint[2]);
    Lit(o, "]}");

    List(o, "enemies", g.enemyList, [&](const TEnemy& e) {
        Lit(o, "{\"kind\":");
        Int(o, e.kind);
        Lit(o, ",\"frame\":");
        Int(o, e.frame);
        Lit(o, ",\"x\":");
        Float(o, e.x);
        Lit(o, ",\"y\":");
        Float(o, e.y);
        Lit(o, ",\"hitPoints\":");
        Int(o, e.hitPoints);
        Lit(o, ",\"tintBlue\":");
        Int(o, e.tintBlue);
        Lit(o, ",\"age\":");
        Int(o, e.age);
        Lit(o, ",\"t\":");
        Float(o, e.t);
        Lit(o, ",\"speed\":");
        Float(o, e.speed);
        o += '}';
    });
    List(o, "enemyBullets", g.enemyBulletList, [&](const TEnemyBullet& b) {
        Lit(o, "{\"kind\":");
        Int(o, b.kind);
        Lit(o, ",\"x\":");
        Float(o, b.x);
        Lit(o, ",\"y\":");
        Float(o, b.y);
        Lit(o, ",\"dx\":");
        Float(o, b.dx);
        Lit(o, ",\"dy\":");
        Float(o, b.dy);
        o += '}';
    });
    List(o, "playerShots", g.playerShotList, [&](const TPlayerShot& s) {
        Lit(o, "{\"x\":");
        Float(o, s.x);
        Lit(o, ",\"y\":");
        Float(o, s.y);
        Lit(o, ",\"dx\":");
        Float(o, s.dx);
        Lit(o, ",\"dy\":");
        Float(o, s.dy);
        Lit(o, ",\"angle\":");
        Float(o, s.angle);
        o += '}';
    });
    List(o, "explosions", g.explosionList, [&](const TExplosion& e) {
        Lit(o, "{\"x\":");
        Float(o, e.x);
        Lit(o, ",\"y\":");
        Float(o, e.y);
        Lit(o, ",\"frame\":");
        Int(o, e.frame);
        o += '}';
    });
    List(o, "fruits", g.fruitList, [&](const TFruit& f) {
        Lit(o, "{\"x\":");
        Float(o, f.x);
        Lit(o, ",\"y\":");
        Float(o, f.y);
        Lit(o, ",\"frame\":");
        Int(o, f.frame);
        Lit(o, ",\"riseSpeed\":");
        Float(o, f.riseSpeed);
        o += '}';
    });
    List(o, "items", g.itemList, [&](const TItem& it) {
        Lit(o, "{\"x\":");
        Float(o, it.x);
        Lit(o, ",\"y\":");
        Float(o, it.y);
        Lit(o, ",\"kind\":");
        Int(o, it.kind);
        o += '}';
    });

    Lit(o, ",\"sounds\":");
    StrList(o, pf.started);
    Lit(o, ",\"stopped\":");
    StrList(o, pf.stopped);
    if (draws) {
        Lit(o, ",\"draws\":[");
        for (std::size_t i = 0; i < pf.draws.size(); ++i) {
            if (i) o += ',';
            Draw(o, pf.draws[i]);
        }
        o += ']';
    }
    Lit(o, "}\n");
    if (o.size() >= kFlushAt) Flush();
}

void DumpWriter::Exit(std::int64_t frame, int status) {
    Lit(buf_, "{\"frame\":");
    Int(buf_, frame);
    Lit(buf_, ",\"exit\":");
    Int(buf_, status);
    Lit(buf_, "}\n");
}

bool DumpWriter::Flush() {
    if (!buf_.empty() && !failed_) {
        if (std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size()) failed_ = true;
    }
    buf_.clear();
    if (!failed_ && std::fflush(out_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace zavok
