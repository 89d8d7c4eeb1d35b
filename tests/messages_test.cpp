// What the programs say on a terminal: names from the command line and the
// environment are shown with their control characters escaped, so that a
// file name cannot clear the screen, retitle the window or fake a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/printable.h"

namespace zavok {
namespace {

TEST(Printable, ControlCharactersAndBrokenUtf8AreEscapedTheRestKept) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Scores.dat", "Scores.dat"},
        {"", ""},
        {"two\nlines", "two\\nlines"},
        {"tab\there\r", "tab\\there\\r"},
        {"\x1b]2;owned\a", "\\x1b]2;owned\\x07"},
        {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"Bilder/Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac \xf0\x9f\x90\x89", "Bilder/Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac \xf0\x9f\x90\x89"},
        {"c1 \xc2\x9b""2J", "c1 \\xc2\\x9b2J"},              // U+009B, the one-character CSI
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},                   // U+00A0 is a character
        {"lone \x9b""2J", "lone \\x9b2J"},                  // a raw C1 byte
        {"cut \xe2\x82", "cut \\xe2\\x82"},                 // a character cut short
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.out;
}

// A wrong command line names the wrong argument; the program's name is an
// argument too (argv[0]).
TEST(Printable, AWrongCommandLineIsShownEscaped) {
    ::testing::internal::CaptureStderr();
    const int status = ReportUsageError("zav\x1b[2Jok", "unknown option '--\x1b]2;owned\a'");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err,
              "zav\\x1b[2Jok: unknown option '--\\x1b]2;owned\\x07'\n"
              "Try 'zav\\x1b[2Jok --help'.\n");
}

}  // namespace
}  // namespace zavok
