#include "platform/headless/dump.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {

namespace {

void Int(std::string& o, long long v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    o.append(b, r.ptr);
}

// The shortest decimal that reads back to the same float; JSON has no NaN.
void Float(std::string& o, float v) {
    if (!std::isfinite(v)) {
        o += "null";
        return;
    }
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    o.append(b, r.ptr);
}

void Str(std::string& o, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    o += '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            o += '\\';
            o += ch;
        } else if (c < 0x20 || c >= 0x7f) {
            o += "\\u00";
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
    o += ",\"colour\":[";
    Int(o, s.r);
    o += ',';
    Int(o, s.g);
    o += ',';
    Int(o, s.b);
    o += "],\"alpha\":";
    Float(o, s.alpha);
    o += ",\"blend\":\"";
    o += BlendName(s.blend);
    o += '"';
}

void Draw(std::string& o, const DrawOp& d) {
    switch (d.kind) {
        case DrawOp::Clear: o += "{\"op\":\"clear\"}"; return;
        case DrawOp::Flip: o += "{\"op\":\"flip\"}"; return;
        case DrawOp::Image:
            o += "{\"op\":\"image\",\"name\":";
            Str(o, d.name);
            o += ",\"frame\":";
            Int(o, d.frame);
            o += ",\"x\":";
            Float(o, d.x);
            o += ",\"y\":";
            Float(o, d.y);
            o += ",\"rotation\":";
            Float(o, d.state.rotation);
            o += ",\"scale\":[";
            Float(o, d.state.scaleX);
            o += ',';
            Float(o, d.state.scaleY);
            o += ']';
            break;
        case DrawOp::Rect:
            o += "{\"op\":\"rect\",\"x\":";
            Float(o, d.x);
            o += ",\"y\":";
            Float(o, d.y);
            o += ",\"w\":";
            Float(o, d.x2);
            o += ",\"h\":";
            Float(o, d.y2);
            break;
        case DrawOp::Line:
            o += "{\"op\":\"line\",\"x1\":";
            Float(o, d.x);
            o += ",\"y1\":";
            Float(o, d.y);
            o += ",\"x2\":";
            Float(o, d.x2);
            o += ",\"y2\":";
            Float(o, d.y2);
            break;
        case DrawOp::Text:
            o += "{\"op\":\"text\",\"text\":";
            Str(o, d.name);
            o += ",\"x\":";
            Float(o, d.x);
            o += ",\"y\":";
            Float(o, d.y);
            break;
    }
    Looks(o, d.state);
    o += '}';
}

// Appends `,"key":[` ... `]` over a list, oldest first.
template <typename T, typename F>
void List(std::string& o, const char* key, const ObjectList<T>& list, F&& one) {
    o += ",\"";
    o += key;
    o += "\":[";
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
    o += "{\"frame\":";
    Int(o, frame);
    o += ",\"screen\":";
    Str(o, screen);
    o += ",\"ms\":";
    Int(o, g.pf.Millis());
    o += ",\"levelFrame\":";
    Int(o, g.levelFrame);
    o += ",\"score\":";
    Int(o, g.score);
    o += ",\"lives\":";
    Int(o, g.lives);
    o += ",\"bestScore\":";
    Int(o, g.bestScore);
    o += ",\"bossEnergy\":";
    Int(o, g.bossEnergy);

    o += ",\"dragon\":{\"x\":";
    Float(o, g.dragonX);
    o += ",\"y\":";
    Float(o, g.dragonY);
    o += ",\"speedX\":";
    Float(o, g.dragonSpeedX);
    o += ",\"speedY\":";
    Float(o, g.dragonSpeedY);
    o += ",\"frame\":";
    Int(o, g.dragonFrame);
    o += ",\"weapon\":";
    Str(o, WeaponName(g.dragonWeapon));
    o += ",\"fireDelay\":";
    Int(o, g.fireDelay);
    o += ",\"firing\":";
    Int(o, g.dragonFiring);
    o += ",\"hit\":";
    Int(o, g.dragonHit);
    o += ",\"dead\":";
    Int(o, g.dragonDead);
    o += ",\"angle\":";
    Float(o, g.dragonAngle);
    o += ",\"spin\":";
    Float(o, g.dragonSpin);
    o += ",\"fallSpeed\":";
    Float(o, g.dragonFallSpeed);
    o += ",\"tintG\":";
    Int(o, g.dragonTintG);
    o += ",\"tintB\":";
    Int(o, g.dragonTintB);
    o += ",\"scoreStage\":";
    Int(o, g.scoreStage);
    o += ",\"wingFrame\":";
    Int(o, g.wingFrame);

    o += "},\"boss\":{\"x\":";
    Int(o, g.bossX);
    o += ",\"y\":";
    Int(o, g.bossY);
    o += ",\"frame\":";
    Int(o, g.bossFrame);
    o += ",\"alpha\":";
    Float(o, g.bossAlpha);
    o += ",\"sweep\":";
    Int(o, g.bossSweep);
    o += ",\"sweepStep\":";
    Int(o, g.bossSweepStep);
    o += ",\"runLeft\":";
    Int(o, g.bossRunLeft);
    o += ",\"stepX\":";
    Int(o, g.bossStepX);
    o += ",\"stepY\":";
    Int(o, g.bossStepY);
    o += ",\"gaugeStep\":";
    Int(o, g.bossGaugeStep);

    o += "},\"scenery\":{\"sky\":[";
    Int(o, g.skyX[0]);
    o += ',';
    Int(o, g.skyX[1]);
    o += "],\"rocks\":[";
    Int(o, g.rockX[0]);
    o += ',';
    Int(o, g.rockX[1]);
    o += "],\"skyTint\":[";
    Int(o, g.skyTint[0]);
    o += ',';
    Int(o, g.skyTint[1]);
    o += ',';
    Int(o, g.skyTint[2]);
    o += "]}";

    List(o, "enemies", g.enemyList, [&](const TEnemy& e) {
        o += "{\"kind\":";
        Int(o, e.kind);
        o += ",\"frame\":";
        Int(o, e.frame);
        o += ",\"x\":";
        Float(o, e.x);
        o += ",\"y\":";
        Float(o, e.y);
        o += ",\"hitPoints\":";
        Int(o, e.hitPoints);
        o += ",\"tintBlue\":";
        Int(o, e.tintBlue);
        o += ",\"age\":";
        Int(o, e.age);
        o += ",\"t\":";
        Float(o, e.t);
        o += ",\"speed\":";
        Float(o, e.speed);
        o += '}';
    });
    List(o, "enemyBullets", g.enemyBulletList, [&](const TEnemyBullet& b) {
        o += "{\"kind\":";
        Int(o, b.kind);
        o += ",\"x\":";
        Float(o, b.x);
        o += ",\"y\":";
        Float(o, b.y);
        o += ",\"dx\":";
        Float(o, b.dx);
        o += ",\"dy\":";
        Float(o, b.dy);
        o += '}';
    });
    List(o, "playerShots", g.playerShotList, [&](const TPlayerShot& s) {
        o += "{\"x\":";
        Float(o, s.x);
        o += ",\"y\":";
        Float(o, s.y);
        o += ",\"dx\":";
        Float(o, s.dx);
        o += ",\"dy\":";
        Float(o, s.dy);
        o += ",\"angle\":";
        Float(o, s.angle);
        o += '}';
    });
    List(o, "explosions", g.explosionList, [&](const TExplosion& e) {
        o += "{\"x\":";
        Float(o, e.x);
        o += ",\"y\":";
        Float(o, e.y);
        o += ",\"frame\":";
        Int(o, e.frame);
        o += '}';
    });
    List(o, "fruits", g.fruitList, [&](const TFruit& f) {
        o += "{\"x\":";
        Float(o, f.x);
        o += ",\"y\":";
        Float(o, f.y);
        o += ",\"frame\":";
        Int(o, f.frame);
        o += ",\"riseSpeed\":";
        Float(o, f.riseSpeed);
        o += '}';
    });
    List(o, "items", g.itemList, [&](const TItem& it) {
        o += "{\"x\":";
        Float(o, it.x);
        o += ",\"y\":";
        Float(o, it.y);
        o += ",\"kind\":";
        Int(o, it.kind);
        o += '}';
    });

    o += ",\"sounds\":";
    StrList(o, pf.started);
    o += ",\"stopped\":";
    StrList(o, pf.stopped);
    if (draws) {
        o += ",\"draws\":[";
        for (std::size_t i = 0; i < pf.draws.size(); ++i) {
            if (i) o += ',';
            Draw(o, pf.draws[i]);
        }
        o += ']';
    }
    o += "}\n";
    if (o.size() >= kFlushAt) Flush();
}

void DumpWriter::Exit(std::int64_t frame, int status) {
    buf_ += "{\"frame\":";
    Int(buf_, frame);
    buf_ += ",\"exit\":";
    Int(buf_, status);
    buf_ += "}\n";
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
