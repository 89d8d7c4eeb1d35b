// What the program takes from the player's environment: the pictures folder
// (from $XDG_PICTURES_DIR or ~/.config/user-dirs.dirs, with the home folder
// to fall back on) and the video driver SDL chose.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/screenshot.h"
#include "platform/sdl/video_driver.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;

TEST(UserDirs, ThePicturesLineIsRead) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/ann/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},  // neither $HOME/... nor absolute
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},   // not quoted
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},  // no closing quote
        {"#XDG_PICTURES_DIR=\"/x\"\nXDG_PICTURES_DIRS=\"/y\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PicturesDirFromUserDirs(c.text, "/home/ann"), c.want) << c.text;
    EXPECT_EQ(PicturesDirFromUserDirs("XDG_PICTURES_DIR=\"$HOME/P\"", ""), "") << "no home to put it under";
}

// A home with a pictures folder named only in ~/.config/user-dirs.dirs (or
// in $XDG_CONFIG_HOME's), and one the player may not write to.
class Home : public ::testing::Test {
protected:
    void SetUp() override {
        std::string d = (fs::temp_directory_path() / "zavok-home-XXXXXX").string();
        ASSERT_NE(mkdtemp(d.data()), nullptr);
        home_ = d;
        fs::create_directories(home_ / ".config");
        fs::create_directories(home_ / "Bilder");
        std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    }
    void TearDown() override { fs::remove_all(home_); }
    fs::path home_;
};

TEST_F(Home, ThePicturesFolderOfUserDirsIsTakenWhenTheVariableIsUnset) {
    using V = std::vector<std::string>;
    const std::string home = home_.string(), bilder = (home_ / "Bilder").string();
    EXPECT_EQ(ScreenshotFolders({"", home, ""}), (V{bilder, home}));
    EXPECT_EQ(ScreenshotFolders({home + "/gone", home, ""}), V{home}) << "the variable, when set, is the player's word";
    fs::create_directories(home_ / "cfg");
    fs::create_directories(home_ / "Fotos");
    std::ofstream(home_ / "cfg" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << home << "/Fotos\"\n";
    EXPECT_EQ(ScreenshotFolders({"", home, home + "/cfg"}), (V{home + "/Fotos", home}));
    fs::remove(home_ / "Bilder");
    EXPECT_EQ(ScreenshotFolders({"", home, ""}), V{home}) << "a pictures folder that is gone";
}

TEST_F(Home, AScreenshotThePicturesFolderWillNotTakeGoesHomeAndSaysWhere) {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    std::tm when{};
    when.tm_year = 124;
    when.tm_mday = 1;
    std::string note, error;
    const std::string home = home_.string();

    std::string path = SaveScreenshotPng(rgba, 4, 4, when, {"", home, ""}, note, error);
    EXPECT_EQ(path, home + "/Bilder/zavok-20240101-000000.png") << error;
    EXPECT_EQ(note, "");

    // /proc/self is a folder that takes no file, whoever runs the test.
    path = SaveScreenshotPng(rgba, 4, 4, when, {"/proc/self", home, ""}, note, error);
    EXPECT_EQ(path, home + "/zavok-20240101-000000.png") << error;
    EXPECT_NE(note.find("cannot write in /proc/self"), std::string::npos) << note;
    EXPECT_NE(note.find("the screenshot went to " + home + " instead"), std::string::npos) << note;
    EXPECT_TRUE(fs::is_regular_file(path));

    path = SaveScreenshotPng(rgba, 4, 4, when, {"/proc/self", "/proc/self", ""}, note, error);
    EXPECT_EQ(path, "");
    EXPECT_NE(error.find("cannot write in /proc/self"), std::string::npos) << error;
}

TEST(VideoDriver, TheDriversThatShowNothingOnlyWhenAskedFor) {
    const struct {
        const char* chosen;
        const char* requested;  // SDL_VIDEODRIVER
        bool shows;
    } cases[] = {
        {"x11", nullptr, true},
        {"wayland", "wayland,x11", true},
        {"offscreen", nullptr, false},
        {"dummy", nullptr, false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreen", true},
        {"offscreen", "OFFSCREEN", true},
        {"dummy", "x11, dummy", true},
        {"offscreen", "offscreenx", false},
        {"offscreen", "", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(VideoDriverShowsTheGame(c.chosen, c.requested, why), c.shows)
            << c.chosen << " / " << (c.requested ? c.requested : "(unset)");
        if (!c.shows) {
            EXPECT_NE(why.find("no display"), std::string::npos) << why;
            EXPECT_NE(why.find(std::string("SDL_VIDEODRIVER=") + c.chosen), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        }
    }
}

}  // namespace
}  // namespace zavok
