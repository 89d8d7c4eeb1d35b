#include "app/headless/dump.h"

#include <cstdint>
#include <cstring>

#include "app/headless/dump_text.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {

namespace {

using namespace dump_text;

// The rest of a flame's entry: its speed and angle, which the flames of one
// volley share.
char* ShotTail(char* p, const TPlayerShot& s) {
    thread_local Kept<3, 96> last;
    std::uint32_t key[3];
    Bits(key, {s.dx, s.dy, s.angle});
    return last.Put(p, key, [&](char* q) {
        q = Lit(q, ",\"dx\":");
        q = Float(q, s.dx);
        q = Lit(q, ",\"dy\":");
        q = Float(q, s.dy);
        q = Lit(q, ",\"angle\":");
        q = Float(q, s.angle);
        *q++ = '}';
        return q;
    });
}

// `{"x":X,"y":Y`: how the entries of most lists begin.
char* Place(char* p, float x, float y) {
    p = Lit(p, "{\"x\":");
    p = Float(p, x);
    p = Lit(p, ",\"y\":");
    return Float(p, y);
}

// Writes `,"key":[` ... `]` over a list, oldest first, each entry within
// one piece; `one` writes an entry at `p`.
template <std::size_t N, typename T, typename F>
void List(DumpWriter& w, char*& p, const char (&head)[N], const ObjectList<T>& list, F&& one) {
    p = w.Room(p, kPiece);
    p = Lit(p, head);
    bool first = true;
    list.ForEach([&](const T& v) {
        p = w.Room(p, kPiece);
        if (!first) *p++ = ',';
        first = false;
        one(v);
    });
    *p++ = ']';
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
    p = Lit(p, ",\"levelFrame\":");
    p = Int(p, g.levelFrame);
    p = Lit(p, ",\"score\":");
    p = Int(p, g.score);
    p = Lit(p, ",\"lives\":");
    p = Int(p, g.lives);
    p = Lit(p, ",\"bestScore\":");
    p = Int(p, g.bestScore);
    p = Lit(p, ",\"bossEnergy\":");
    p = Int(p, g.bossEnergy);

    p = Lit(p, ",\"dragon\":{\"x\":");
    p = Float(p, g.dragonX);
    p = Lit(p, ",\"y\":");
    p = Float(p, g.dragonY);
    p = Lit(p, ",\"speedX\":");
    p = Float(p, g.dragonSpeedX);
    p = Lit(p, ",\"speedY\":");
    p = Float(p, g.dragonSpeedY);
    p = Lit(p, ",\"frame\":");
    p = Int(p, g.dragonFrame);
    p = Lit(p, ",\"weapon\":");
    p = Str(*this, p, WeaponName(g.dragonWeapon));
    p = Room(p, 4 * kPiece);
    p = Lit(p, ",\"fireDelay\":");
    p = Int(p, g.fireDelay);
    p = Lit(p, ",\"firing\":");
    p = Int(p, g.dragonFiring);
    p = Lit(p, ",\"hit\":");
    p = Int(p, g.dragonHit);
    p = Lit(p, ",\"dead\":");
    p = Int(p, g.dragonDead);
    p = Lit(p, ",\"angle\":");
    p = Float(p, g.dragonAngle);
    p = Lit(p, ",\"spin\":");
    p = Float(p, g.dragonSpin);
    p = Lit(p, ",\"fallSpeed\":");
    p = Float(p, g.dragonFallSpeed);
    p = Lit(p, ",\"tintG\":");
    p = Int(p, g.dragonTintG);
    p = Lit(p, ",\"tintB\":");
    p = Int(p, g.dragonTintB);
    p = Lit(p, ",\"scoreStage\":");
    p = Int(p, g.scoreStage);
    p = Lit(p, ",\"wingFrame\":");
    p = Int(p, g.wingFrame);

    p = Lit(p, "},\"boss\":{\"x\":");
    p = Int(p, g.bossX);
    p = Lit(p, ",\"y\":");
    p = Int(p, g.bossY);
    p = Lit(p, ",\"frame\":");
    p = Int(p, g.bossFrame);
    p = Lit(p, ",\"alpha\":");
    p = Float(p, g.bossAlpha);
    p = Lit(p, ",\"sweep\":");
    p = Int(p, g.bossSweep);
    p = Lit(p, ",\"sweepStep\":");
    p = Int(p, g.bossSweepStep);
    p = Lit(p, ",\"runLeft\":");
    p = Int(p, g.bossRunLeft);
    p = Lit(p, ",\"stepX\":");
    p = Int(p, g.bossStepX);
    p = Lit(p, ",\"stepY\":");
    p = Int(p, g.bossStepY);
    p = Lit(p, ",\"gaugeStep\":");
    p = Int(p, g.bossGaugeStep);

    p = Lit(p, "},\"scenery\":{\"sky\":[");
    p = Int(p, g.skyX[0]);
    *p++ = ',';
    p = Int(p, g.skyX[1]);
    p = Lit(p, "],\"rocks\":[");
    p = Int(p, g.rockX[0]);
    *p++ = ',';
    p = Int(p, g.rockX[1]);
    p = Lit(p, "],\"skyTint\":[");
    p = Int(p, g.skyTint[0]);
    *p++ = ',';
    p = Int(p, g.skyTint[1]);
    *p++ = ',';
    p = Int(p, g.skyTint[2]);
    p = Lit(p, "]}");

    List(*this, p, ",\"enemies\":[", g.enemyList, [&](const TEnemy& e) {
        p = Lit(p, "{\"kind\":");
        p = Int(p, e.kind);
        p = Lit(p, ",\"frame\":");
        p = Int(p, e.frame);
        p = Lit(p, ",\"x\":");
        p = Float(p, e.x);
        p = Lit(p, ",\"y\":");
        p = Float(p, e.y);
        p = Lit(p, ",\"hitPoints\":");
        p = Int(p, e.hitPoints);
        p = Lit(p, ",\"tintBlue\":");
        p = Int(p, e.tintBlue);
        p = Lit(p, ",\"age\":");
        p = Int(p, e.age);
        p = Lit(p, ",\"t\":");
        p = Float(p, e.t);
        p = Lit(p, ",\"speed\":");
        p = Float(p, e.speed);
        *p++ = '}';
    });
    List(*this, p, ",\"enemyBullets\":[", g.enemyBulletList, [&](const TEnemyBullet& b) {
        p = Lit(p, "{\"kind\":");
        p = Int(p, b.kind);
        p = Lit(p, ",\"x\":");
        p = Float(p, b.x);
        p = Lit(p, ",\"y\":");
        p = Float(p, b.y);
        p = Lit(p, ",\"dx\":");
        p = Float(p, b.dx);
        p = Lit(p, ",\"dy\":");
        p = Float(p, b.dy);
        *p++ = '}';
    });
    List(*this, p, ",\"playerShots\":[", g.playerShotList, [&](const TPlayerShot& s) {
        p = Place(p, s.x, s.y);
        p = ShotTail(p, s);
    });
    List(*this, p, ",\"explosions\":[", g.explosionList, [&](const TExplosion& e) {
        p = Place(p, e.x, e.y);
        p = Lit(p, ",\"frame\":");
        p = Int(p, e.frame);
        *p++ = '}';
    });
    List(*this, p, ",\"fruits\":[", g.fruitList, [&](const TFruit& f) {
        p = Place(p, f.x, f.y);
        p = Lit(p, ",\"frame\":");
        p = Int(p, f.frame);
        p = Lit(p, ",\"riseSpeed\":");
        p = Float(p, f.riseSpeed);
        *p++ = '}';
    });
    List(*this, p, ",\"items\":[", g.itemList, [&](const TItem& it) {
        p = Place(p, it.x, it.y);
        p = Lit(p, ",\"kind\":");
        p = Int(p, it.kind);
        *p++ = '}';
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
