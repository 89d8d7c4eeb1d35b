#include "autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/headless/headless.h"
#include "app/replay.h"
#include "core/rules.h"
#include "shell/scores.h"

namespace zavok::bot {

namespace {

constexpr int kBossPhase = 7500;    // levelFrame from which the boss runs
constexpr int kDoublePace = 6549;   // enemies update twice per frame above this levelFrame
constexpr float kDamping = 0.91f;

int Sign(float v, float deadZone) { return v > deadZone ? 1 : (v < -deadZone ? -1 : 0); }

// ---- the bot's own copies of the moving things, stepped as the game steps them ----

struct EnemySim {
    float x, y, speed, t;
    int kind, age, fireClock, hitPoints;
    int startX, startY, ctrl1X, ctrl1Y, endX, endY, ctrl2X, ctrl2Y;
    bool alive = true;
};

struct BulletSim {
    float x, y, dx, dy;
    int kind;
    bool alive = true;
};

double Bezier(double t, int start, int ctrl1, int ctrl2, int end) {
    const double u = 1.0 - t;
    return start * u * u * u + 3.0 * ctrl1 * u * u * t + 3.0 * ctrl2 * u * t * t + end * t * t * t;
}

// One enemy update: motion, its single shot, ageing. An enemy that leaves the
// list by age is still tested in that update, so `alive` only drops after.
void StepEnemy(EnemySim& e, std::vector<BulletSim>& fired) {
    if (e.kind <= 9) {
        const double tt = e.t;
        e.x = static_cast<float>(Bezier(tt, e.startX, e.ctrl1X, e.ctrl2X, e.endX));
        e.y = static_cast<float>(Bezier(tt, e.startY, e.ctrl1Y, e.ctrl2Y, e.endY));
        e.t += e.kind == 9 ? 0.005f : 0.0025f;
        if (e.kind == 0 && ++e.fireClock == 200) fired.push_back({e.x, e.y, -5.0f, 0.0f, 1});
        if (++e.age >= 500) e.alive = false;
        if (e.kind == 3 || e.kind == 4 || e.kind == 5) {
            const int trigger = e.kind == 5 ? 200 : 60;
            if (++e.fireClock == trigger) fired.push_back({e.x, e.y, -5.0f, 0.0f, 1});
        }
    } else if (e.kind == 10) {
        e.x -= e.speed;
        if (e.x <= 160.0f) {
            e.speed = -e.speed;
            fired.push_back({e.x, e.y, -5.0f, 0.0f, 1});
        }
    } else if (e.kind == 11) {
        e.x -= e.speed;
        if (e.x == 160.0f) fired.push_back({e.x, e.y, -1.5f, -1.5f, 3});
        if (++e.age >= 500) e.alive = false;
    }
}

void StepBullet(BulletSim& b) {
    b.x += b.dx;
    b.y += b.dy;
    bool gone = false;
    if (b.kind == 2 && (b.x >= 290.0f || b.x <= 30.0f || b.y >= 190.0f || b.y <= 50.0f)) gone = true;
    if (b.x <= 0.0f || b.x >= 320.0f || b.y <= 0.0f || b.y >= 240.0f) gone = true;
    if (gone) b.alive = false;  // still drawn and tested in this update
}

// The boss and everything that draws random numbers before it in a frame, so
// that its next runs can be foreseen. Valid as long as the dragon keeps fire
// held and nothing is shot down (a fruit draws a number).
struct BossSim {
    Random rng;
    int x, y, stepX, stepY, runLeft, sweep, sweepStep;
    std::uint8_t fireDelay;
    Weapon weapon;
    std::vector<float> itemX;

    // The random numbers drawn in one frame before the boss moves.
    void DrawsBeforeBoss(int levelFrameBefore, bool fire) {
        if (levelFrameBefore >= 7300) rng.Int(1, 3);  // the flickering sky
        for (float& ix : itemX) {
            if (ix <= 0.0f) continue;
            ix -= 1.0f;
            rng.Int(1, 254);
            rng.Int(1, 254);
        }
        if (!fire) return;
        rng.Int(1, 200);  // the frame's shot colour
        fireDelay = static_cast<std::uint8_t>(fireDelay - 1);
        switch (weapon) {
            case WeaponSingle:
                if (fireDelay == 0) {
                    fireDelay = 8;
                    rng.Real(-15.0f, 15.0f);
                }
                break;
            case WeaponStream:
                if (fireDelay == 0) fireDelay = 8;
                for (int i = 0; i < 10; ++i) rng.Real(-15.0f, 15.0f);
                break;
            case WeaponTriple:
                if (fireDelay == 0) {
                    fireDelay = 16;
                    rng.Real(-15.0f, 15.0f);
                }
                break;
        }
    }

    void Step(std::vector<BulletSim>& fired) {
        if (runLeft == 0) {
            const int direction = rng.Int(0, 359);
            const double radians = static_cast<double>(direction) * std::numbers::pi / 180.0;
            stepX = static_cast<int>(std::cos(radians) * 2);
            stepY = static_cast<int>(std::sin(radians) * 2);
            runLeft = rng.Int(11, 41);
        }
        runLeft -= 1;
        x = std::clamp(x + stepX, 0, 320);
        y = std::clamp(y + stepY, 0, 240);
        sweep += sweepStep;
        if (sweep >= 360 || sweep <= 0) sweepStep = -sweepStep;
        if (sweep >= 0 && sweep <= 360 && sweep % 45 == 0) {
            const double radians = static_cast<double>(sweep) * std::numbers::pi / 180.0;
            fired.push_back({static_cast<float>(x + 16), static_cast<float>(y + 16),
                             static_cast<float>(2.0 * std::cos(radians)), static_cast<float>(2.0 * std::sin(radians)),
                             2});
        }
    }
};

struct DragonSim {
    float x, y, vx, vy;
    void Step(int dx, int dy, float thrust) {
        if (dx > 0) vx += thrust;
        if (dx < 0) vx -= thrust;
        if (dy < 0) vy -= thrust;
        if (dy > 0) vy += thrust;
        x += vx;
        y += vy;
        vx *= kDamping;
        vy *= kDamping;
        if (x >= 296.0f) x = 296.0f;
        if (!(x > 0.0f)) x = 0.0f;
        if (y >= 192.0f) y = 192.0f;
        if (!(y > 0.0f)) y = 0.0f;
    }
};

// Pixels between the solid boxes of two pictures: negative when the boxes
// overlap (then only the masks can tell).
int Gap(const FrameMask& a, int ax, int ay, const FrameMask& b, int bx, int by) {
    const int ax0 = ax + a.solidX0, ax1 = ax + a.solidX1, ay0 = ay + a.solidY0, ay1 = ay + a.solidY1;
    const int bx0 = bx + b.solidX0, bx1 = bx + b.solidX1, by0 = by + b.solidY0, by1 = by + b.solidY1;
    return std::max(std::max(bx0 - ax1, ax0 - bx1), std::max(by0 - ay1, ay0 - by1));
}

// Frames a fresh flame needs to fly from the dragon's mouth over `distance` pixels.
int FlightFrames(float distance) {
    float dx = 5.0f, covered = 0.0f;
    int n = 0;
    while (covered < distance && n < 200) {
        dx += 0.15f;
        covered += dx;
        ++n;
    }
    return n;
}

// The stream's reach beyond dragonX at a score stage (stage 4: a fixed column).
float StreamReach(int stage) { return stage >= 4 ? 1000.0f : 50.0f * static_cast<float>(stage + 1); }

}  // namespace

// ---- names ----

const char* StrategyName(Strategy s) {
    switch (s) {
        case Strategy::Win: return "win";
        case Strategy::Lose: return "lose";
        case Strategy::Weave: return "weave";
    }
    return "?";
}

bool ParseStrategy(const std::string& text, Strategy& out) {
    for (Strategy s : {Strategy::Win, Strategy::Lose, Strategy::Weave}) {
        if (text == StrategyName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

std::string BotEvent::Text() const {
    const std::string k = zavok::KeyName(key);
    switch (kind) {
        case Down: return "down " + k;
        case Up: return "up " + k;
        case Tap: return "tap " + k;
    }
    return k;
}

void ApplyBotEvent(const BotEvent& e, Platform& pf) {
    switch (e.kind) {
        case BotEvent::Down: pf.KeyEvent(e.key, true); break;
        case BotEvent::Up: pf.KeyEvent(e.key, false); break;
        case BotEvent::Tap: pf.TapKey(e.key); break;
    }
}

// ---- the player ----

Autoplayer::Autoplayer(BotOptions options) : options_(options) {
    options_.horizon = std::clamp(options_.horizon, 4, 120);
}

void Autoplayer::SyncHeld(const Game& g) {
    // Screen changes flush the keys: what the game holds is the truth.
    for (int k = 0; k < kKeyCount; ++k) held_[static_cast<std::size_t>(k)] = g.input.KeyDown(k);
}

void Autoplayer::Want(int key, bool down, std::vector<BotEvent>& out) {
    bool& h = held_[static_cast<std::size_t>(key)];
    if (h == down) return;
    h = down;
    out.push_back({down ? BotEvent::Down : BotEvent::Up, key});
}

void Autoplayer::WantMove(const Move& m, std::vector<BotEvent>& out) {
    // Releases first, so that a key is never held together with its opposite.
    Want(vk::Left, m.dx < 0, out);
    Want(vk::Right, m.dx > 0, out);
    Want(vk::Up, m.dy < 0, out);
    Want(vk::Down, m.dy > 0, out);
    Want(vk::Space, m.fire, out);
    std::stable_partition(out.begin(), out.end(), [](const BotEvent& e) { return e.kind == BotEvent::Up; });
}

std::vector<BotEvent> Autoplayer::TitleInput(const Game& g) {
    // Up moves the highlight only after the confirm test of the same frame,
    // so PLAY is highlighted first and confirmed in the next frame.
    if (g.flow.titleChoice != 0) return {{BotEvent::Tap, vk::Up}};
    return {{BotEvent::Tap, vk::Enter}};
}

std::vector<BotEvent> Autoplayer::Decide(const Game& g) {
    SyncHeld(g);
    std::vector<BotEvent> out;
    switch (g.flow.screen) {
        case Screen::Title: return TitleInput(g);
        case Screen::Options: return {{BotEvent::Tap, vk::Enter}};
        case Screen::Level: break;
        default: return out;  // the intro runs by itself; the end screens are where the bot stops
    }
    Move m;
    switch (options_.strategy) {
        case Strategy::Win: m = PlanWin(g); break;
        case Strategy::Lose:
            // Nothing hurts a dragon once every enemy is gone: give up there.
            if (g.run.levelFrame >= 7300 && !g.dragon.dead) {
                WantMove(Move{}, out);
                out.push_back({BotEvent::Tap, vk::Esc});
                return out;
            }
            m = PlanLose(g);
            break;
        case Strategy::Weave: m = PlanWeave(g); break;
    }
    WantMove(m, out);
    return out;
}

Autoplayer::Move Autoplayer::PlanWeave(const Game& g) {
    if (g.dragon.y <= 24.0f) weaveDir_ = 1;
    if (g.dragon.y >= 168.0f) weaveDir_ = -1;
    // Close to the left edge, where the early waves leave it alone longest.
    Move m;
    m.fire = true;
    m.dy = weaveDir_;
    m.dx = g.dragon.x < 10.0f ? 1 : (g.dragon.x > 30.0f ? -1 : 0);
    return m;
}

Autoplayer::Move Autoplayer::PlanLose(const Game& g) {
    // Head for the nearest enemy, where it will be a few frames on; no fire.
    Predict(g);
    const int k = std::min(8, options_.horizon);
    float best = std::numeric_limits<float>::max();
    float tx = g.dragon.x, ty = g.dragon.y;
    for (const Track& tr : enemyTrack_) {
        const float ex = tr.x[static_cast<std::size_t>(k)], ey = tr.y[static_cast<std::size_t>(k)];
        if (ex < -16.0f || ex > 320.0f || ey < -16.0f || ey > 240.0f) continue;
        const float d = std::hypot(ex - g.dragon.x, ey - g.dragon.y);
        if (d < best) {
            best = d;
            tx = ex - 4.0f;
            ty = ey - 4.0f;
        }
    }
    if (best == std::numeric_limits<float>::max()) {
        tx = 150.0f;  // the middle, where the next wave will pass
        ty = 100.0f;
    }
    Move m;
    m.dx = Sign(tx - (g.dragon.x + g.dragon.speedX * 6.0f), 2.0f);
    m.dy = Sign(ty - (g.dragon.y + g.dragon.speedY * 6.0f), 2.0f);
    return m;
}

void Autoplayer::Predict(const Game& g) {
    const int K = options_.horizon + 1;
    dangers_.assign(static_cast<std::size_t>(K + 1), {});
    enemyTrack_.clear();
    bossTrack_.clear();

    std::vector<EnemySim> enemies;
    g.lists.enemyList.ForEach([&](const TEnemy& e) {
        EnemySim s{e.x,      e.y,      e.speed,  e.t,      e.kind,  e.age,    e.fireClock, e.hitPoints,
                   e.startX, e.startY, e.ctrl1X, e.ctrl1Y, e.endX, e.endY, e.ctrl2X,    e.ctrl2Y};
        enemies.push_back(s);
        Track tr;
        tr.x.push_back(e.x);
        tr.y.push_back(e.y);
        tr.hitPoints = e.hitPoints;
        tr.kind = e.kind;
        enemyTrack_.push_back(std::move(tr));
    });
    std::vector<BulletSim> bullets;
    g.lists.enemyBulletList.ForEach([&](const TEnemyBullet& b) { bullets.push_back({b.x, b.y, b.dx, b.dy, b.kind}); });

    BossSim boss{g.rng,       g.boss.x,     g.boss.y,     g.boss.stepX,    g.boss.stepY,  g.boss.runLeft,
                 g.boss.sweep, g.boss.sweepStep, g.dragon.fireDelay, g.dragon.weapon, {}};
    g.lists.itemList.ForEach([&](const TItem& it) { boss.itemX.push_back(it.x); });
    bossTrack_.emplace_back(g.boss.x, g.boss.y);
    const bool fire = options_.strategy != Strategy::Lose;

    const Picture& enemyPic = *g.assets.enemyStrip;
    const Picture& bombPic = *g.assets.bomb;
    std::vector<BulletSim> fired;
    for (int k = 1; k <= K; ++k) {
        auto& now = dangers_[static_cast<std::size_t>(k)];
        const int lf = g.run.levelFrame + k - 1;  // what the passes of that frame see
        const int passes = lf > kDoublePace ? 2 : 1;
        for (int p = 0; p < passes; ++p) {
            for (EnemySim& e : enemies) {
                if (!e.alive) continue;
                StepEnemy(e, fired);
                now.push_back({&enemyPic, 0, TruncToInt(e.x), TruncToInt(e.y), 3});
            }
        }
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            enemyTrack_[i].x.push_back(enemies[i].alive ? enemies[i].x : -1000.0f);
            enemyTrack_[i].y.push_back(enemies[i].y);
        }
        bullets.insert(bullets.end(), fired.begin(), fired.end());
        fired.clear();
        for (BulletSim& b : bullets) {
            if (!b.alive) continue;
            StepBullet(b);
            now.push_back({&bombPic, 0, TruncToInt(b.x), TruncToInt(b.y), b.kind == 2 ? 4 : 3});
        }
        std::erase_if(bullets, [](const BulletSim& b) { return !b.alive; });
        boss.DrawsBeforeBoss(lf, fire);
        if (lf >= kBossPhase) boss.Step(bullets);  // its bullets move from the next frame on
        bossTrack_.emplace_back(boss.x, boss.y);
    }
}

void Autoplayer::ChooseTarget(const Game& g) {
    const int K = options_.horizon + 1;
    const bool stream = g.dragon.weapon == WeaponStream;
    const float reach = StreamReach(g.dragon.scoreStage);
    const float mouthX = g.dragon.x + 14.0f;

    // The boss: line up with it where it will be when the fire gets there.
    // Single and triple fire reach anywhere, so the dragon waits at the left
    // edge, out of the box in which the boss's bullets live; the stream has
    // to come closer.
    if (g.run.levelFrame >= kBossPhase - 120) {
        int n = std::clamp(FlightFrames(static_cast<float>(g.boss.x) - mouthX), 1, K);
        const auto& [bx, by] = bossTrack_[static_cast<std::size_t>(n)];
        targetY_ = static_cast<float>(by) + 2.0f;
        if (stream && g.dragon.scoreStage < 4)
            targetX_ = static_cast<float>(bx) - reach + 14.0f;
        else if (stream)
            targetX_ = std::min(static_cast<float>(bx) - 60.0f, 200.0f);
        else
            targetX_ = 0.0f;
        targetX_ = std::clamp(targetX_, 0.0f, 296.0f);
        targetY_ = std::clamp(targetY_, 0.0f, 192.0f);
        return;
    }

    // A weapon item: fly to meet it.
    if (options_.takeItems) {
        float best = std::numeric_limits<float>::max();
        g.lists.itemList.ForEach([&](const TItem& it) {
            if (it.kind > 1 || it.x < g.dragon.x - 10.0f) return;
            const float d = std::hypot(it.x - g.dragon.x, it.y - g.dragon.y);
            if (d >= best) return;
            best = d;
            const float meet = std::clamp(d / 3.0f, 0.0f, 40.0f);  // frames until we meet, roughly
            targetX_ = std::clamp(it.x - meet - 4.0f, 0.0f, 296.0f);
            targetY_ = std::clamp(it.y - 4.0f, 0.0f, 192.0f);
        });
        if (best < std::numeric_limits<float>::max()) return;
    }

    // An enemy: be at its height when the fire meets it.
    float bestCost = std::numeric_limits<float>::max();
    float aimY = 100.0f, aimX = 40.0f;
    for (const Track& tr : enemyTrack_) {
        for (int n = 1; n <= K; ++n) {
            const float ex = tr.x[static_cast<std::size_t>(n)], ey = tr.y[static_cast<std::size_t>(n)];
            if (ex < -500.0f) break;  // gone
            if (ex >= 300.0f || ex < g.dragon.x + 20.0f || ey < -12.0f || ey > 228.0f) continue;
            float travelled = 0.0f, dx = 5.0f;
            for (int i = 0; i < n; ++i) travelled += (dx += 0.15f);
            if (mouthX + travelled < ex - 6.0f) continue;  // the fire is not there yet
            const float wantY = std::clamp(ey - 6.0f, 0.0f, 192.0f);
            const float cost = std::fabs(wantY - g.dragon.y) - 2.2f * static_cast<float>(n) * 0.5f +
                               0.05f * (ex - g.dragon.x) + 0.2f * static_cast<float>(n);
            if (cost < bestCost) {
                bestCost = cost;
                aimY = wantY;
                aimX = stream ? std::clamp(ex - reach + 10.0f, 0.0f, 200.0f) : 40.0f;
            }
            break;
        }
    }
    if (bestCost == std::numeric_limits<float>::max()) {
        // Nobody to shoot: wait in the middle, on the left.
        aimY = 96.0f;
        aimX = 40.0f;
    }
    targetX_ = aimX;
    targetY_ = aimY;
}

Autoplayer::Move Autoplayer::PlanWin(const Game& g) {
    Predict(g);
    ChooseTarget(g);

    const int H = options_.horizon;
    const float thrust = g.dragon.thrust;
    const FrameMask& firing = g.assets.dragonStrip->masks[1];
    const Picture& dragonPic = *g.assets.dragonStrip;

    static constexpr int kDirs[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int switches[] = {4, 10};

    double bestCost = std::numeric_limits<double>::max();
    int bestDir = 0;
    std::vector<double> decay(static_cast<std::size_t>(H + 2));
    for (int k = 0; k <= H + 1; ++k) decay[static_cast<std::size_t>(k)] = std::pow(0.93, k);

    const auto evaluate = [&](int d1, int d2, int switchAt) {
        DragonSim d{g.dragon.x, g.dragon.y, g.dragon.speedX, g.dragon.speedY};
        double cost = 0.0;
        for (int k = 1; k <= H; ++k) {
            const int dir = k <= switchAt ? d1 : d2;
            d.Step(kDirs[dir][0], kDirs[dir][1], thrust);
            const int px = TruncToInt(d.x), py = TruncToInt(d.y);
            const double w = decay[static_cast<std::size_t>(k - 1)];
            for (const Danger& dg : dangers_[static_cast<std::size_t>(k + 1)]) {
                const FrameMask& m = dg.pic->masks[static_cast<std::size_t>(dg.frame)];
                int gap = Gap(firing, px, py, m, dg.x, dg.y);
                if (gap >= dg.margin) continue;
                if (gap < 0) {
                    if (Overlap(dragonPic, 1, px, py, *dg.pic, dg.frame, dg.x, dg.y)) {
                        cost += 1e7 * w;
                        continue;
                    }
                    gap = 0;
                }
                const double near = static_cast<double>(dg.margin - gap) / dg.margin;
                cost += 3e3 * w * near * near;
            }
            if (cost >= bestCost) return cost;
            const double ramp = static_cast<double>(k) / H;
            const double ex = d.x - targetX_, ey = d.y - targetY_;
            cost += ramp * (0.3 * ex * ex + ey * ey) / H * 2.0;
        }
        return cost;
    };

    for (int d1 = 0; d1 < 9; ++d1) {
        const double c = evaluate(d1, d1, H);
        if (c < bestCost) {
            bestCost = c;
            bestDir = d1;
        }
    }
    for (int s : switches) {
        for (int d1 = 0; d1 < 9; ++d1) {
            for (int d2 = 0; d2 < 9; ++d2) {
                if (d1 == d2) continue;
                const double c = evaluate(d1, d2, s);
                if (c < bestCost) {
                    bestCost = c;
                    bestDir = d1;
                }
            }
        }
    }
    Move m;
    m.dx = kDirs[bestDir][0];
    m.dy = kDirs[bestDir][1];
    m.fire = true;
    return m;
}

// ---- a whole game ----

RunSummary PlayHeadless(Autoplayer& bot, std::uint64_t seed, std::int64_t maxFrames, const FrameSink& sink) {
    HeadlessPlatform pf(1000);
    pf.recordDraws = false;
    Game game(pf, GameOptions{0, seed});
    RunSummary sum;
    if (!game.Startup(game.pf.Millis())) return sum;
    std::int64_t frame = 0;
    while (frame < maxFrames) {
        ++frame;
        const std::vector<BotEvent> events = bot.Decide(game);
        for (const BotEvent& e : events) ApplyBotEvent(e, pf);
        const Screen running = game.flow.screen;
        const bool goesOn = game.Step(game.pf.TakeInput());
        pf.TakeFrame();
        if (game.flow.screen == Screen::Level || running == Screen::Level) {
            sum.tookTriple = sum.tookTriple || game.dragon.weapon == WeaponTriple;
            sum.tookStream = sum.tookStream || game.dragon.weapon == WeaponStream;
        }
        if (sink) sink(frame, events, game);
        if (!goesOn || running == Screen::Credits || running == Screen::GameOver) break;
    }
    sum.frames = frame;
    sum.finalScreen = game.flow.screen;
    sum.score = game.run.score;
    sum.lives = game.run.lives;
    sum.levelFrame = game.run.levelFrame;
    sum.bossEnergy = game.boss.energy;
    sum.hash = game.StateHash();
    return sum;
}

RunSummary RecordReplay(Autoplayer& bot, std::uint64_t seed, std::int64_t maxFrames, const std::string& gameVersion,
                        std::string& text) {
    // The game starts with the best score of the working directory's file.
    const ScoreReading best = WorkingDirectoryScores().Read();
    text = "# zavok replay " + std::to_string(kReplayFormat) + "\n# seed " + std::to_string(seed) + "\n# version " +
           gameVersion + "\n# best " + std::to_string(best.kind == ScoreReading::Found ? best.value : 0) +
           "\n# layout " + std::to_string(kHashLayout) + "\n# rules " + std::to_string(kRulesOfPlay) +
           "\n# played by the " + StrategyName(bot.Options().strategy) + " bot\n";
    std::uint64_t last = 0;
    const RunSummary sum = PlayHeadless(bot, seed, maxFrames, [&](std::int64_t frame, const auto& events, const Game& g) {
        for (const BotEvent& e : events) text += std::to_string(frame) + " " + e.Text() + "\n";
        last = g.StateHash();
        if (frame % kHashEvery == 0) text += std::to_string(frame) + " hash " + HashText(last) + "\n";
    });
    if (sum.frames > 0) text += std::to_string(sum.frames) + " end " + HashText(last) + "\n";
    return sum;
}

}  // namespace zavok::bot
