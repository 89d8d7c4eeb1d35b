// The world as a value: a copy taken in the middle of play goes on exactly as
// the original does, drawing for drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/headless/dump.h"
#include "app/replay.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok::testing {
namespace {

// A game playing a replay's input frame by frame, on its own platform.
class ReplayGame {
public:
    explicit ReplayGame(const InputScript& script) : script_(script), game_(platform_, Options(script)) {
        EXPECT_TRUE(game_.Startup(platform_.Millis()));
        platform_.TakeFrame();
    }
    // One frame; its dump line (with the drawing) when `dump`.
    std::string Step(bool dump) {
        ++frame_;
        while (next_ < script_.events.size() && script_.events[next_].frame <= frame_)
            ApplyEvent(script_.events[next_++], platform_);
        const Screen running = game_.flow.screen;
        game_.Step(platform_.TakeInput());
        std::string line;
        if (dump) {
            char* text = nullptr;
            std::size_t size = 0;
            std::FILE* f = open_memstream(&text, &size);
            {
                DumpWriter w(f);
                w.Frame(frame_, ScreenName(running), game_, platform_, true);
            }
            std::fclose(f);
            line.assign(text, size);
            std::free(text);
        }
        platform_.TakeFrame();
        return line;
    }
    Game& game() { return game_; }
    std::int64_t frame() const { return frame_; }

private:
    static GameOptions Options(const InputScript& s) {
        GameOptions o;
        o.seed = s.seed.value_or(1);
        return o;
    }
    const InputScript& script_;
    HeadlessPlatform platform_{1000};
    Game game_;
    std::size_t next_ = 0;
    std::int64_t frame_ = 0;
};

bool Busy(const World& w) {
    return !w.lists.explosionList.Empty() && !w.lists.playerShotList.Empty() && !w.lists.enemyBulletList.Empty();
}

TEST(World, ACopyTakenInPlayGoesOnAsTheOriginalFrameForFrame) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(LoadReplayFile(std::string(ZAVOK_SOURCE_DIR) + "/tests/replays/win.txt", script, error)) << error;

    // The original runs on; at frames with explosions, shots and bullets in
    // flight a second game, played to the same frame, is given a copy of the
    // original's world, and both go on for a while.
    ReplayGame original(script);
    int snapshots = 0;
    for (const std::int32_t from : {900, 4000, 6600}) {
        while (original.game().run.levelFrame < from || !Busy(original.game().world)) {
            ASSERT_LT(original.frame(), script.lastFrame) << "nothing in flight after levelFrame " << from;
            original.Step(false);
        }
        const World snapshot = original.game().world;
        ASSERT_EQ(snapshot.lists.enemyList.Size(), original.game().lists.enemyList.Size());

        ReplayGame copy(script);
        while (copy.frame() < original.frame()) copy.Step(false);
        copy.game().world = World{};  // nothing of its own play is left
        copy.game().world = snapshot;
        copy.game().input = original.game().input;
        EXPECT_EQ(copy.game().StateHash(), original.game().StateHash());

        for (int i = 0; i < 240 && original.frame() < script.lastFrame; ++i) {
            const std::string want = original.Step(true);
            ASSERT_EQ(copy.Step(true), want) << "frame " << original.frame();
        }
        ++snapshots;
    }
    EXPECT_EQ(snapshots, 3);
}

TEST(World, ACopyIsItsOwn) {
    World a;
    a.level = &LevelOne();
    a.StartGame(LevelOne(), 1000);
    for (const float x : {100.0f, 200.0f}) {
        auto* e = new TEnemy;
        e->x = x;
        e->AddTo(a.lists.enemyList);
    }
    World b = a;
    // The copies are linked into the copy's own list, in order: removing one
    // there leaves the original's list as it was.
    TEnemy* second = nullptr;
    b.lists.enemyList.ForEach([&](const TEnemy& e) { second = const_cast<TEnemy*>(&e); });
    second->Remove();
    b.CollectRemoved();
    EXPECT_EQ(b.lists.enemyList.Size(), 1u);
    EXPECT_EQ(a.lists.enemyList.Size(), 2u);
    // And changing the original leaves the copy as it was.
    a.lists.enemyList.First()->x = 5.0f;
    EXPECT_EQ(b.lists.enemyList.First()->x, 100.0f);
}

}  // namespace
}  // namespace zavok::testing
