// What the program takes from the player's environment: the pictures folder
// (from $XDG_PICTURES_DIR or ~/.config/user-dirs.dirs, with the home folder
// to fall back on) and the video driver SDL chose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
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

// Anything may be found where user-dirs.dirs should be. None of it is read
// (a folder once ended the game, a link to /dev/zero made it read for ever,
// a FIFO made it wait for ever): the screenshot goes home, at once.
TEST_F(Home, AUserDirsFileThatIsNotASmallRegularFileIsPassedOver) {
    using V = std::vector<std::string>;
    const std::string home = home_.string(), bilder = (home_ / "Bilder").string();
    const fs::path dirs = home_ / ".config" / "user-dirs.dirs";
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const struct {
        const char* what;
        void (*make)(const fs::path& at, const std::string& line);
        bool taken;
    } cases[] = {
        {"a folder", [](const fs::path& at, const std::string&) { fs::create_directory(at); }, false},
        {"a link to /dev/zero", [](const fs::path& at, const std::string&) { fs::create_symlink("/dev/zero", at); },
         false},
        {"a FIFO", [](const fs::path& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, false},
        // The line is there, but no such file is what the system writes.
        {"100 MB", [](const fs::path& at, const std::string& l) {
             std::ofstream(at) << l;
             fs::resize_file(at, 100 * 1024 * 1024);
         }, false},
        {"one byte over the bound", [](const fs::path& at, const std::string& l) {
             std::ofstream(at) << l;
             fs::resize_file(at, kUserDirsMaxBytes + 1);
         }, false},
        {"just within the bound", [](const fs::path& at, const std::string& l) {
             std::ofstream(at) << l;
             fs::resize_file(at, kUserDirsMaxBytes);
         }, true},
        {"a link to a good file", [](const fs::path& at, const std::string& l) {
             std::ofstream(at.string() + ".real") << l;
             fs::create_symlink(at.string() + ".real", at);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dirs);
        c.make(dirs, line);
        EXPECT_EQ(ScreenshotFolders({"", home, ""}), (c.taken ? V{bilder, home} : V{home}));
        std::string text;
        EXPECT_EQ(ReadSmallFile(dirs.string(), kUserDirsMaxBytes, text), c.taken);
        if (!c.taken) {
            EXPECT_EQ(text, "");
        }
        fs::remove(dirs.string() + ".real");
    }
}

// The variables name absolute paths only (a relative one would be a folder
// under wherever the game was started); a relative one counts as unset.
TEST(UserDirs, RelativeFolderVariablesAreIgnored) {
    const char* names[] = {"XDG_PICTURES_DIR", "HOME", "XDG_CONFIG_HOME"};
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names) saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    for (const char* value : {"Pictures", "./x", "~/x", ""}) {
        for (const char* n : names) setenv(n, value, 1);
        const UserFolders f = UserFolders::FromEnvironment();
        EXPECT_EQ(f.picturesDir, "") << value;
        EXPECT_EQ(f.home, "") << value;
        EXPECT_EQ(f.configHome, "") << value;
        EXPECT_EQ(ScreenshotFolders(f), std::vector<std::string>{"."}) << value;
    }
    setenv("XDG_PICTURES_DIR", "/srv/p", 1);
    setenv("HOME", "/home/ann", 1);
    setenv("XDG_CONFIG_HOME", "/home/ann/cfg", 1);
    const UserFolders f = UserFolders::FromEnvironment();
    EXPECT_EQ(f.picturesDir, "/srv/p");
    EXPECT_EQ(f.home, "/home/ann");
    EXPECT_EQ(f.configHome, "/home/ann/cfg");
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

// A link planted at the picture's name, in a folder others may write to,
// is never followed: the file it points to stays as it was.
TEST_F(Home, AScreenshotNeverWritesThroughALinkAtItsName) {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    const fs::path victim = home_ / "victim.txt", gone = home_ / "gone.txt";
    std::ofstream(victim) << "keep me";
    const fs::path link = home_ / "Bilder" / "a.png", dangling = home_ / "Bilder" / "b.png";
    fs::create_symlink(victim, link);
    fs::create_symlink(gone, dangling);
    errno = 0;
    EXPECT_FALSE(WriteRgbaPng(link.string(), rgba, 4, 4));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(WriteRgbaPng(dangling.string(), rgba, 4, 4));
    EXPECT_EQ(errno, EEXIST);
    std::string kept;
    std::getline(std::ifstream(victim), kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(fs::exists(gone)) << "a link to nothing made a file where it points";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dangling));

    // The whole save passes the planted names over for the next free one.
    std::tm when{};
    when.tm_year = 124;
    when.tm_mday = 1;
    const fs::path first = home_ / "Bilder" / "zavok-20240101-000000.png";
    fs::create_symlink(victim, first);
    std::string note, error;
    const std::string path = SaveScreenshotPng(rgba, 4, 4, when, {"", home_.string(), ""}, note, error);
    EXPECT_EQ(path, (home_ / "Bilder" / "zavok-20240101-000000-1.png").string()) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    std::getline(std::ifstream(victim), kept);
    EXPECT_EQ(kept, "keep me");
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
