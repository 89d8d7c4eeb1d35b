// The parts of the program around the game that need no window: its command
// line, where the picture goes in a window of any size, and the screenshot's
// name and file.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/letterbox.h"
#include "app/sdl/options.h"
#include "platform/sdl/screenshot.h"

namespace zavok {
namespace {

// Runs tables of inputs through the option parser, the two picture-fitting functions and the
// screenshot functions, and compares the results with answers worked out by hand. The option tests
// go through Parse, which hands back the verdict, the options and the error text together, so a
// row can check whichever of them matters. The help text is tested as well: it has to fit 80
// columns and agree with the hand-written manual page. The tests share no state and can run in any
// order; those that need real folders make their own under /tmp.
struct Parsed {
    bool ok = false;
    SdlOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args) {
    // The tables hold only what a user would type, so the program's name goes in front as element
    // zero, where main's argv has it. The list is a by-value copy, which leaves the caller's row
    // unchanged. No null pointer follows the last element, so the parser has to go by the count.
    args.insert(args.begin(), "zavok");
    Parsed p;
    p.ok = ParseSdlOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
    return p;
}

// Each row states the outcome for all eight fields, so an option that also disturbs another field
// fails here. A scale of 0 and DisplayChoice::Build are what remains when the command line says
// nothing about them. Of --fullscreen and --window the later one wins, which is why both orders
// are listed.
TEST(SdlOptionsTest, ArgumentListsGiveTheirOptions) {
    const struct {
        std::vector<const char*> args;
        int scale;
        DisplayChoice display;
        const char* dataDir;
        bool autopause, help, version;
        const char* record;
        const char* replay;
    } cases[] = {
        {{}, 0, DisplayChoice::Build, "", true, false, false, "", ""},
        {{"--scale", "3"}, 3, DisplayChoice::Build, "", true, false, false, "", ""},
        {{"--scale=16"}, 16, DisplayChoice::Build, "", true, false, false, "", ""},
        {{"--scale", "1", "--fullscreen"}, 1, DisplayChoice::Fullscreen, "", true, false, false, "", ""},
        {{"--fullscreen", "--window"}, 0, DisplayChoice::Window, "", true, false, false, "", ""},
        {{"--window", "--fullscreen"}, 0, DisplayChoice::Fullscreen, "", true, false, false, "", ""},
        {{"--data-dir", "a/b c"}, 0, DisplayChoice::Build, "a/b c", true, false, false, "", ""},
        {{"--data-dir=/x/y"}, 0, DisplayChoice::Build, "/x/y", true, false, false, "", ""},
        {{"--no-autopause"}, 0, DisplayChoice::Build, "", false, false, false, "", ""},
        {{"--help"}, 0, DisplayChoice::Build, "", true, true, false, "", ""},
        {{"-h", "--version"}, 0, DisplayChoice::Build, "", true, true, true, "", ""},
        {{"--record", "run.txt"}, 0, DisplayChoice::Build, "", true, false, false, "run.txt", ""},
        {{"--replay=old.txt", "--scale", "2"}, 2, DisplayChoice::Build, "", true, false, false, "", "old.txt"},
        // A value that looks like an option is still the value.
        {{"--data-dir", "--window"}, 0, DisplayChoice::Build, "--window", true, false, false, "", ""},
        {{"--data-dir", "--"}, 0, DisplayChoice::Build, "--", true, false, false, "", ""},
        // "--" ends the options; nothing needs to follow it.
        {{"--scale", "2", "--"}, 2, DisplayChoice::Build, "", true, false, false, "", ""},
        {{"--"}, 0, DisplayChoice::Build, "", true, false, false, "", ""},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        const Parsed p = Parse(c.args);
        // Stops the test instead of going on, because the fields compared below mean nothing for a
        // list that was refused.
        ASSERT_TRUE(p.ok) << line << ": " << p.error;
        EXPECT_EQ(p.options.scale, c.scale) << line;
        EXPECT_EQ(p.options.display, c.display) << line;
        EXPECT_EQ(p.options.dataDir, c.dataDir) << line;
        EXPECT_EQ(p.options.autopause, c.autopause) << line;
        EXPECT_EQ(p.options.help, c.help) << line;
        EXPECT_EQ(p.options.version, c.version) << line;
        EXPECT_EQ(p.options.recordPath, c.record) << line;
        EXPECT_EQ(p.options.replayPath, c.replay) << line;
    }
}

// The frames come back as given, neither sorted nor with duplicates removed: 7720, 1400, 1400.
// Both spellings, with a space and with '=', add to the same list, and another option in between
// does not break it up.
TEST(SdlOptionsTest, ScreenshotFramesAreKeptInTheirOrder) {
    const Parsed p = Parse({"--screenshot-at", "7720", "--replay", "r.txt", "--screenshot-at=1400", "--screenshot-at", "1400"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.screenshotFrames, (std::vector<std::int64_t>{7720, 1400, 1400}));
    EXPECT_TRUE(Parse({}).options.screenshotFrames.empty());
}

// The scale rows mark the edges of the range: 0 and 17 are refused here, while 1 and 16 are
// accepted in the table above. "3x" shows that the whole value must be a number, and "-2" that a
// value starting with a dash is still taken as the value and then judged. An empty value is
// reported differently by option: "--scale=" as a bad number, "--data-dir=" as a missing value.
TEST(SdlOptionsTest, WrongArgumentListsAreRefusedWithAReason) {
    const struct {
        std::vector<const char*> args;
        const char* errorPart;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"game.dat"}, "unexpected argument 'game.dat'"},
        {{"-"}, "unexpected argument '-'"},
        // After "--" nothing is an option, and the game takes no file names.
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--scale", "2", "--", "x"}, "unexpected argument 'x'"},
        {{"--reduce-flashing=yes"}, "'--reduce-flashing' takes no value"},
        {{"--scale"}, "'--scale' needs a value"},
        {{"--scale", "0"}, "not '0'"},
        {{"--scale", "17"}, "not '17'"},
        {{"--scale", "3x"}, "not '3x'"},
        {{"--scale", "-2"}, "not '-2'"},
        {{"--scale="}, "not ''"},
        {{"--data-dir"}, "'--data-dir' needs a value"},
        {{"--data-dir="}, "'--data-dir' needs a value"},
        {{"--record"}, "'--record' needs a value"},
        {{"--help=yes"}, "'--help' takes no value"},
        {{"--window=1"}, "'--window' takes no value"},
        {{"--record", "a", "--replay", "b"}, "cannot be used together"},
        {{"--scale", "2", "--wat"}, "unknown option '--wat'"},
        {{"--screenshot-at"}, "'--screenshot-at' needs a value"},
        {{"--screenshot-at", "0"}, "not '0'"},
        {{"--screenshot-at", "12x"}, "not '12x'"},
        {{"--screenshot-at=-5"}, "not '-5'"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.ok) << line;
        // Only a telling part of the message is looked for, so the wording around it can change
        // without breaking the row.
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << line << ": got '" << p.error << "'";
    }
}

TEST(SdlOptionsTest, LessFlashingIsAskedForByItsOwnOption) {
    // The first pair spells out its type because the bare braces after it have none of their own
    // to deduce from. The failure message prints the number of arguments, 0, 1 or 3, which is
    // enough to tell the rows apart.
    for (const auto& [args, want] : {std::pair<std::vector<const char*>, bool>{{}, false},
                                     {{"--reduce-flashing"}, true},
                                     {{"--window", "--reduce-flashing", "--scale=2"}, true}}) {
        const Parsed p = Parse(args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.reduceFlashing, want) << args.size();
    }
}

TEST(SdlOptionsTest, TheHelpNamesEveryOptionAndTheHotkeysIn80Columns) {
    for (const char* program : {"zavok", "zavok-fullscreen"}) {
        const std::string help = UsageText(program);
        // With a start position of 0, rfind can match only at the very beginning, so this asks
        // whether the help starts with the usage line for the given program name.
        EXPECT_EQ(help.rfind("Usage: " + std::string(program) + " [OPTION]...\n", 0), 0u) << help;
        for (const char* part : {"--scale N", "--fullscreen", "--window", "--data-dir DIR", "--no-autopause",
                                 "--reduce-flashing", "--record FILE", "--replay FILE", "--screenshot-at N", "-h, --help", "--version",
                                 "F11", "Alt+Enter", "F12", "Pause", "Space"})
            EXPECT_NE(help.find(part), std::string::npos) << part;
        // getline drops the newline, so a line of exactly 80 characters passes and one of 81
        // fails. The size is in bytes, which equals columns only while the help stays plain ASCII.
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
}

// The manual page is written by hand from the same options and keys: every
// option of the help must head a paragraph there, and every hotkey be named.
TEST(SdlOptionsTest, TheManualPageDescribesEveryOptionOfTheHelp) {
    std::ifstream in(std::string(ZAVOK_SOURCE_DIR) + "/dist/zavok.6.in");
    ASSERT_TRUE(in) << "no dist/zavok.6.in";
    std::set<std::string> tagged;  // the words of the lines that head a paragraph
    std::string page;
    bool tag = false;
    for (std::string line; std::getline(in, line); page += line + "\n") {
        // The flag still describes the previous line at this point, so only the one line directly
        // after a .TP is split into words. A line such as "\-\-scale N" would enter the set as
        // "\-\-scale" and "N".
        if (tag) {
            std::istringstream words(line);
            for (std::string w; words >> w;) tagged.insert(w);
        }
        // Set after the line has been handled, so that it takes effect on the next one. The match
        // is exact: a .TP with an argument behind it would not count.
        tag = line == ".TP";
    }
    // As the page writes them: every '-' escaped.
    const auto troff = [](std::string s) {
        // Each step skips two characters, the new backslash and the dash it escapes; a smaller
        // step would find the same dash again and never end. "--a" becomes "\--a", then the search
        // resumes at 2 and gives "\-\-a".
        for (std::size_t at = 0; (at = s.find('-', at)) != std::string::npos; at += 2) s.insert(at, "\\");
        return s;
    };
    const std::string help = UsageText("zavok");
    // The first group demands the start, a space or a comma before the dash, so a hyphen inside a
    // word is not taken for an option. The second group is the name alone: it ends before a space
    // or a capital, so "--scale N" yields "--scale" and "-h, --help" yields both names.
    const std::regex option("(^|[ ,])(--?[a-z][a-z-]*)");
    int options = 0;
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it, ++options)
        EXPECT_EQ(tagged.count(troff((*it)[2])), 1u) << (*it)[2] << " is not described in the manual page";
    // Keeps the loop above from passing by matching nothing, for example after a change in the
    // help's layout. It counts matches, so an option mentioned twice counts twice.
    EXPECT_GE(options, 11);
    for (const char* key : {"F11", "Alt+Enter", "F12", "Pause", "Space", "Esc"})
        EXPECT_NE(page.find(key), std::string::npos) << key;
    for (const char* part : {".SH FILES", "Scores.dat", "XDG_DATA_HOME", ".SH PHOTOSENSITIVITY WARNING"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

TEST(LetterboxTest, WindowSizesGiveTheirWholeScaleAndPlace) {
    // The scale is the smaller of the two whole quotients, and the leftover room is halved,
    // rounding down. For 1000 x 730 that is min(3, 3) = 3, a picture of 960 x 720, and margins of
    // 40 / 2 = 20 and 10 / 2 = 5. Scale 0 marks a picture shrunk in proportion: 320 x 100 keeps
    // the height of 100, the width is 100 * 320 / 240 = 133, and x is 187 / 2 = 93. An empty
    // window gives all zeros.
    const struct {
        int outW, outH;
        Letterbox want;
    } cases[] = {
        {320, 240, {1, 0, 0, 320, 240}},
        {640, 480, {2, 0, 0, 640, 480}},
        {960, 720, {3, 0, 0, 960, 720}},
        {1000, 730, {3, 20, 5, 960, 720}},   // a little room around: centred
        {1920, 1080, {4, 320, 60, 1280, 960}},
        {1280, 1024, {4, 0, 32, 1280, 960}},
        {639, 479, {1, 159, 119, 320, 240}},  // one pixel short of 2x
        {2000, 480, {2, 680, 0, 640, 480}},   // wide: the height decides
        {640, 2000, {2, 0, 760, 640, 480}},   // tall: the width decides
        {321, 241, {1, 0, 0, 320, 240}},      // odd room: the extra pixel goes right and down
        {160, 120, {0, 0, 0, 160, 120}},      // smaller than the picture: shrunk to fit
        {200, 240, {0, 0, 45, 200, 150}},
        {320, 100, {0, 93, 0, 133, 100}},
        {0, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Letterbox b = FitPicture(c.outW, c.outH, 320, 240);
        EXPECT_EQ(b.scale, c.want.scale) << c.outW << "x" << c.outH;
        EXPECT_EQ(b.x, c.want.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(b.y, c.want.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(b.w, c.want.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(b.h, c.want.h) << c.outW << "x" << c.outH;
    }
}

// --scale N opens the window at N times the picture while that fits the
// desktop, otherwise at the largest scale that does.
TEST(LetterboxTest, AScaleLargerThanTheDesktopIsFitted) {
    // For 5 on 1920 x 1080 the width would allow 1920 / 320 = 6 but the height only 1080 / 240 =
    // 4, so the answer is 4.
    const struct {
        int asked, deskW, deskH, want;
    } cases[] = {
        {16, 1024, 768, 3},   // 5120 x 3840 on 1024 x 768
        {3, 1024, 768, 3},    // 960 x 720 fits
        {4, 1024, 768, 3},
        {4, 1280, 960, 4},    // exactly the desktop
        {5, 1920, 1080, 4},   // the height decides
        {16, 5120, 3840, 16},
        {2, 320, 240, 1},
        {3, 200, 150, 1},     // a desktop smaller than the picture: 1 at least
        {1, 200, 150, 1},
        {16, 0, 0, 16},       // the desktop unknown: as asked
    };
    for (const auto& c : cases)
        EXPECT_EQ(FittingScale(c.asked, 320, 240, c.deskW, c.deskH), c.want) << c.asked << " on " << c.deskW << "x" << c.deskH;
}

TEST(ScreenshotTest, NamesCarryTheTimeAndNeverReplaceAnEarlierOne) {
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2 and
    // must appear as 202403 in the name. The other values are single digits, so that a missing
    // leading zero would show.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;  // March
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    // The names in taken play the part of files already in the folder. A folder with a trailing
    // slash must not give a double slash, and the last row shows that the plain name is preferred
    // whenever it is free, even if a numbered one exists.
    const struct {
        std::set<std::string> taken;
        const char* folder;
        const char* want;
    } cases[] = {
        {{}, "/p", "/p/zavok-20240307-090503.png"},
        {{}, "/p/", "/p/zavok-20240307-090503.png"},
        {{"/p/zavok-20240307-090503.png"}, "/p", "/p/zavok-20240307-090503-1.png"},
        {{"/p/zavok-20240307-090503.png", "/p/zavok-20240307-090503-1.png"}, "/p", "/p/zavok-20240307-090503-2.png"},
        {{"/p/zavok-20240307-090503-1.png"}, "/p", "/p/zavok-20240307-090503.png"},
    };
    for (const auto& c : cases) {
        // The question whether a name is in use is passed in as a function, so the numbering is
        // tested against the set without creating files.
        const std::string got =
            ScreenshotPath(c.folder, when, [&](const std::string& p) { return c.taken.count(p) != 0; });
        EXPECT_EQ(got, c.want);
    }
}

TEST(ScreenshotTest, TheFolderIsThePicturesFolderOrHome) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pictures[] = "/tmp/zavok-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pictures), nullptr);
    char home[] = "/tmp/zavok-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string missing = std::string(pictures) + "/gone";
    using V = std::vector<std::string>;
    // The candidates keep their order, pictures before home. The lines below drop an empty or
    // missing folder, list a folder given twice only once, and fall back to the current directory
    // when nothing is left.
    EXPECT_EQ(ScreenshotFolders({pictures, home, ""}), (V{pictures, home}));
    EXPECT_EQ(ScreenshotFolders({missing, home, ""}), V{home}) << "a pictures folder that does not exist";
    EXPECT_EQ(ScreenshotFolders({"", home, ""}), V{home});
    EXPECT_EQ(ScreenshotFolders({home, home, ""}), V{home});
    EXPECT_EQ(ScreenshotFolders({"", "", ""}), V{"."});
    rmdir(pictures);
    rmdir(home);
}

TEST(ScreenshotTest, APngIsWrittenThatReadsBackTheSame) {
    char dir[] = "/tmp/zavok-shot-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/a.png";
    // Width and height differ, so swapping them would show up when the picture is read back.
    std::vector<std::uint8_t> rgba(7 * 5 * 4);
    // The arithmetic binds tighter than '|', so each fourth byte, the alpha, becomes 255 and the
    // colour bytes keep a varying pattern: byte 1 is 37, byte 4 is 148, byte 7 is 3 | 255 = 255.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 % 256 | (i % 4 == 3 ? 255 : 0));
    ASSERT_TRUE(WriteRgbaPng(path, rgba, 7, 5));
    png_image img{};
    // libpng's simplified interface refuses an image whose version is not set; the other fields
    // must start as zero.
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    EXPECT_EQ(img.width, 7u);
    EXPECT_EQ(img.height, 5u);
    // Must come after the header is read, which sets the format to the file's own, and before
    // PNG_IMAGE_SIZE, which works from it: 7 * 5 * 4 = 140 bytes here.
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means tightly packed rows, the layout of rgba, so the two buffers can be
    // compared directly.
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);
    EXPECT_FALSE(WriteRgbaPng(std::string(dir) + "/no/such/folder.png", rgba, 7, 5));
    // 8 x 5 pixels need 160 bytes and the buffer has 140, so the size must be checked against the
    // data.
    EXPECT_FALSE(WriteRgbaPng(std::string(dir) + "/short.png", rgba, 8, 5)) << "too few bytes for the size";
    // The picture has to go first, because rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(dir);
}

// The benchmark's options are read with all the others, and --help names them.
TEST(SdlOptionsTest, TheStatisticsOptionsAreReadWithTheOthers) {
    // Without --stats-frames both ends stay 0. A range may be a single frame, 5:5, but may not run
    // backwards or start at 0, as frames count from 1. In rows that expect a refusal the path and
    // the range are placeholders and are not compared.
    const struct {
        std::vector<const char*> args;
        bool ok;
        const char* path;
        std::int64_t first, last;
    } cases[] = {
        {{"--scale", "2"}, true, "", 0, 0},
        {{"--stats", "s.txt", "--scale", "2"}, true, "s.txt", 0, 0},
        {{"--stats=s.txt", "--stats-frames", "1371:4970", "--replay", "w"}, true, "s.txt", 1371, 4970},
        {{"--stats-frames=5:5", "--stats", "x"}, true, "x", 5, 5},
        {{"--stats"}, false, "", 0, 0},
        {{"--stats="}, false, "", 0, 0},
        {{"--stats-frames", "9:3"}, false, "", 0, 0},
        {{"--stats-frames=0:3"}, false, "", 0, 0},
        {{"--stats-frames=3"}, false, "", 0, 0},
        {{"--stats-frames=3:x"}, false, "", 0, 0},
        {{"--statsy"}, false, "", 0, 0},
        {{"--", "--stats", "x"}, false, "", 0, 0},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        // Takes the first argument unchecked, so a row added here needs at least one.
        const std::string line = c.args[0];
        ASSERT_EQ(p.ok, c.ok) << line << ": " << p.error;
        // A refused list has only its reason to check; its options are not looked at.
        if (!c.ok) {
            EXPECT_FALSE(p.error.empty()) << line;
            continue;
        }
        EXPECT_EQ(p.options.statsPath, c.path) << line;
        EXPECT_EQ(p.options.statsFirst, c.first) << line;
        EXPECT_EQ(p.options.statsLast, c.last) << line;
    }
    const std::string help = UsageText("zavok");
    EXPECT_NE(help.find("--stats FILE"), std::string::npos);
    EXPECT_NE(help.find("--stats-frames FIRST:LAST"), std::string::npos);
}

}  // namespace
}  // namespace zavok
