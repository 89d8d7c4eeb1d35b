// The settings file and the player's bindings, on their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/sdl/bindings.h"
#include "app/sdl/overlay.h"
#include "app/sdl/settings.h"

namespace zavok {
namespace {

// Checks the settings from the file on disk to the game's input. The fixture gives a test a fresh
// folder, where text is put down or written by WriteSettings, read by ReadSettings and compared as
// a whole Settings value, so a field changed by mistake also shows. The mapper tests send keys and
// buttons through KeyMapper for the controls in force and look at the InputState that comes out.
// The overlay tests press keys on a SettingsOverlay and look at its note, its current settings and
// whether it is open.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zavok-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The zavok folder is not made here: WriteSettings has to create it itself, while Put does
        // so for the tests that supply their own text.
        path = dir + "/zavok/settings.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Put(const std::string& text) {
        std::filesystem::create_directories(dir + "/zavok");
        // Binary mode keeps \r\n and zero bytes as given. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before ReadSettings opens the file.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string dir, path;
};

TEST_F(SettingsFile, WhatIsWrittenIsReadBackAndAMissingFileIsTheDefaults) {
    Settings s, read;
    std::string problem, error;
    ReadSettings(path, read, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read, Settings{});

    s.musicVolume = 30;
    s.effectsVolume = 0;
    s.reduceFlashing = true;
    s.fullscreen = true;
    s.scale = 3;
    s.name = "Ann Lee";
    s.bindings.Keys(PlayerAction::Up) = {'W', vk::Up};
    s.bindings.Keys(PlayerAction::Fire) = {188};         // the comma
    s.bindings.Keys(PlayerAction::MenuUp) = {vk::Space};  // another screen may use the fire key
    s.bindings.Keys(PlayerAction::Continue) = {vk::Enter, 'C'};
    s.bindings.Keys(PlayerAction::Confirm) = {'Z'};
    s.bindings.Pad(PlayerAction::Fire) = 0;
    s.bindings.Pad(PlayerAction::Back) = 3;
    ASSERT_TRUE(WriteSettings(path, s, error)) << error;
    ReadSettings(path, read, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read, s);
    EXPECT_EQ(std::filesystem::directory_iterator(dir + "/zavok")->path(), path) << "no file left beside it";
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keys are stored by name, in the order of the list and parted by commas, so the comma key
    // itself is spelled out as a word.
    EXPECT_NE(text.find("bind.up = w, up\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bind.fire = comma\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pad.fire = a\n"), std::string::npos) << text;
}

TEST_F(SettingsFile, EachBadLineKeepsItsDefaultAndOneLineSaysSo) {
    Put("music_volume = 40\n"
        "effects_volume = 140\n"   // out of range
        "scale = 0\n"              // out of range
        "colour = blue\n"          // unknown
        "just words\n"             // not name = value
        "bind.fire = ctrl\n"
        "bind.left = nosuchkey\n"
        "pad.confirm = start\n"    // opens the settings
        "  # a comment\n"
        "name = " + std::string(20000, 'x') + "\n"
        "reduce_flashing = yes\r\n");
    Settings s;
    std::string problem;
    ReadSettings(path, s, problem);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    // Seven lines are refused: 2, 3, 4, 5, 7, 8 and 10. The message gives the first in full and
    // counts the other six.
    EXPECT_NE(problem.find("line 2: effects_volume is 0 to 100 (and 6 more)"), std::string::npos) << problem;
    Settings want;
    want.musicVolume = 40;
    want.reduceFlashing = true;
    want.bindings.Keys(PlayerAction::Fire) = {17};
    EXPECT_EQ(s, want);
}

TEST_F(SettingsFile, AKeyServingTwoActionsOfOneScreenPutsThatScreensKeysBack) {
    Put("bind.up = w\nbind.fire = w\nbind.back = q\nbind.menu_up = w\n");
    Settings s;
    std::string problem;
    ReadSettings(path, s, problem);
    EXPECT_NE(problem.find("w serves both up and fire"), std::string::npos) << problem;
    const Bindings defaults = Bindings::Defaults();
    EXPECT_EQ(s.bindings.Keys(PlayerAction::Up), defaults.Keys(PlayerAction::Up));
    EXPECT_EQ(s.bindings.Keys(PlayerAction::Fire), defaults.Keys(PlayerAction::Fire));
    EXPECT_EQ(s.bindings.Keys(PlayerAction::Back), std::vector<int>{'Q'}) << "the menus' keys are fine";
    EXPECT_EQ(s.bindings.Keys(PlayerAction::MenuUp), std::vector<int>{'W'});
}

TEST_F(SettingsFile, WhatIsNoTextFileIsNotReadAtAll) {
    struct Case {
        const char* what;
        std::string text;
        const char* said;
    };
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    // Both texts begin with a valid line, so a reader that applied settings before refusing the
    // file would leave musicVolume at 10 and fail the comparison with the defaults.
    const Case cases[] = {
        {"binary", "music_volume = 10\n" + binary, "not a text file"},
        {"10 MB", "music_volume = 10\n" + std::string(10 << 20, '#'), "larger than 64 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.text);
        Settings s;
        std::string problem;
        ReadSettings(path, s, problem);
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
        EXPECT_EQ(s, Settings{});
    }
    // A folder or a FIFO in its place is refused without waiting on it.
    std::filesystem::remove(path);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a plain
    // open would hang the test. The regular file had to go first, as mkfifo fails on an existing
    // name.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    Settings s;
    std::string problem;
    ReadSettings(path, s, problem);
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
}

TEST_F(SettingsFile, ThePathFollowsTheEnvironment) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate what getenv returned. Later xdg is only compared with
    // null, which tells an unset variable from an empty one.
    const std::string keep = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsPath(), "/cfg/zavok/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(SettingsPath(), "/home/ann/.config/zavok/settings.ini");
    if (xdg) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST(KeyNames, EveryNameReadsBackToItsKey) {
    // Two codes with the same name would fail here, as one of them would read back as the other.
    for (int code = 8; code < kKeyCount; ++code) {
        const std::string name = NameOfKey(code);
        int back = 0;
        ASSERT_TRUE(KeyByName(name, back)) << name;
        EXPECT_EQ(back, code) << name;
    }
    int code = 0;
    for (const char* script : {"enter", "esc", "space", "left", "up", "right", "down", "p"}) EXPECT_TRUE(KeyByName(script, code));
    EXPECT_TRUE(KeyByName("slash", code));
    EXPECT_EQ(code, 191);
    EXPECT_FALSE(KeyByName("f25", code));
    EXPECT_FALSE(KeyByName("256", code));
    EXPECT_FALSE(KeyByName("", code));
}

// ---- the mapper --------------------------------------------------------------

struct MapperTest : ::testing::Test {
    Bindings b = Bindings::Defaults();
    InputState game;
};

// held joins the keys of an action, while presses counts the physical ones: W down gives 1, Up
// down gives 2, and the game's Up stays held until both have come up.
TEST_F(MapperTest, APlayersKeyIsTheGamesKeyHeldAndPressedAsARealOne) {
    b.Keys(PlayerAction::Up) = {'W', vk::Up};
    b.Keys(PlayerAction::Fire) = {'J'};
    KeyMapper m(b);
    m.SetControls(Controls::Flying);
    m.Key('W', true, game);
    EXPECT_TRUE(game.held[vk::Up]);
    EXPECT_EQ(game.presses[vk::Up], 1);
    EXPECT_FALSE(game.held['W']) << "the player's own key never reaches the game";
    m.Key(vk::Up, true, game);  // a second key of the same action
    EXPECT_EQ(game.presses[vk::Up], 2);
    m.Key('W', false, game);
    EXPECT_TRUE(game.held[vk::Up]) << "still held by the other key";
    m.Key(vk::Up, false, game);
    EXPECT_FALSE(game.held[vk::Up]);
    m.Key(vk::Space, true, game);
    EXPECT_FALSE(game.held[vk::Space]) << "Space is no longer fire";
    EXPECT_EQ(game.presses[vk::Space], 0);
    m.Key('J', true, game);
    EXPECT_TRUE(game.held[vk::Space]);
}

// The release must be matched to the press and not looked up under the controls now in force;
// otherwise Space, set by C in the menus, would stay held once flying begins.
TEST_F(MapperTest, AKeyServesTheScreenItWentDownOnUntilItComesUp) {
    KeyMapper m(b);
    m.SetControls(Controls::Menus);
    m.Key(vk::Esc, true, game);  // back, in the menus
    m.SetControls(Controls::Flying);
    m.Key(vk::Esc, false, game);
    EXPECT_FALSE(game.held[vk::Esc]);
    b.Keys(PlayerAction::Continue) = {'C'};
    m.SetBindings(b);
    m.SetControls(Controls::Menus);
    m.Key('C', true, game);
    EXPECT_TRUE(game.held[vk::Space]);
    m.SetControls(Controls::Flying);  // the game moved on while C is held
    m.Key('C', false, game);
    EXPECT_FALSE(game.held[vk::Space]) << "C comes up as the key it went down as";
}

TEST_F(MapperTest, PadButtonsGiveTheGamesButtonsOrItsKeys) {
    b.Pad(PlayerAction::Fire) = 0;      // A fires
    b.Pad(PlayerAction::Continue) = 1;  // B continues after the game
    KeyMapper m(b);
    m.SetControls(Controls::Flying);
    m.Button(0, true, game);
    EXPECT_TRUE(game.joyButtons[1]);
    EXPECT_FALSE(game.joyButtons[0]);
    m.Button(0, false, game);
    EXPECT_FALSE(game.joyButtons[1]);
    m.SetControls(Controls::Menus);
    m.Button(1, true, game);
    // Continue reaches the game as Space. joyButtons[1] is what fire sets, so pad button 1 must
    // not leak into it by its number.
    EXPECT_TRUE(game.held[vk::Space]);
    EXPECT_FALSE(game.joyButtons[1]);
    m.Button(2, true, game);  // X still confirms
    EXPECT_TRUE(game.joyButtons[2]);
}

}  // namespace
}  // namespace zavok

// ---- the overlay ---------------------------------------------------------------

namespace zavok {
namespace {

constexpr int kF1 = 112;

// Chooses `row` from the top with Down and Enter.
void Choose(SettingsOverlay& o, SettingsOverlay::Row row, int more = 0) {
    // Open must put the selection on the top row even when the overlay was used before; the row's
    // enum value is then the number of Downs needed.
    o.Open();
    for (int i = 0; i < static_cast<int>(row) + more; ++i) o.Key(vk::Down);
    o.Key(vk::Enter);
}

TEST(Overlay, ABindingTakesTheKeyPressedUnlessAnotherActionOfItsScreenHasIt) {
    SettingsOverlay o{Settings{}};
    Choose(o, SettingsOverlay::Row::FirstAction, 3);  // fly right
    EXPECT_EQ(o.Note(), "PRESS A KEY OR BUTTON (F1: NO)");
    o.Key(vk::Space);  // fire's
    EXPECT_EQ(o.Note(), "SPACE IS ALREADY FIRE");
    EXPECT_FALSE(o.TakeChanged());
    o.Key(vk::Enter);  // choose it again
    o.Key(vk::Enter);  // the menus' confirm: another screen, so it may
    EXPECT_EQ(o.Current().bindings.Keys(PlayerAction::Right), std::vector<int>{vk::Enter});
    EXPECT_TRUE(o.TakeChanged());
    o.Key(vk::Enter);
    o.Key(kF1);  // gives up waiting
    o.Key(188);
    EXPECT_EQ(o.Current().bindings.Keys(PlayerAction::Right), std::vector<int>{vk::Enter}) << "the comma went by";
    o.Key(vk::Enter);
    o.Key(188);
    EXPECT_EQ(o.Current().bindings.Keys(PlayerAction::Right), std::vector<int>{188}) << "punctuation binds too";
    o.Button(2);  // not waiting: X is nothing here
    o.Key(vk::Enter);
    // Start comes while the row waits for a key and must not close the overlay; the one Esc after
    // it does.
    o.Button(kPadStart);
    EXPECT_TRUE(o.IsOpen());
    o.Key(vk::Esc);
    EXPECT_FALSE(o.IsOpen());

    // The row just past the last action resets the bindings, so Right loses the comma bound above.
    Choose(o, SettingsOverlay::Row::FirstAction, static_cast<int>(kActionCount));  // defaults
    EXPECT_EQ(o.Current().bindings, Bindings::Defaults());
}

TEST(Overlay, VolumesGoInStepsOfTenAndTheOtherRowsChange) {
    SettingsOverlay o{Settings{}};
    o.Open();
    o.Key(vk::Down);  // music
    o.Key(vk::Left);
    o.Key(vk::Left);
    EXPECT_EQ(o.Current().musicVolume, 80);
    o.Key(vk::Right);
    o.Key(vk::Right);
    // 80, 90, 100, and the third step is held at 100; Enter below instead wraps round from 100 to
    // 0.
    o.Key(vk::Right);
    EXPECT_EQ(o.Current().musicVolume, 100) << "no further than 100";
    o.Key(vk::Down);
    o.Key(vk::Enter);  // effects: from 100 round to 0
    EXPECT_EQ(o.Current().effectsVolume, 0);
    o.Key(vk::Down);
    o.Key(vk::Right);
    EXPECT_TRUE(o.Current().reduceFlashing);
    o.Key(vk::Up);
    o.Key(vk::Up);
    o.Key(vk::Up);  // back on RESUME
    o.Key(vk::Enter);
    EXPECT_FALSE(o.IsOpen());
    EXPECT_TRUE(o.TakeChanged());
}

}  // namespace
}  // namespace zavok
