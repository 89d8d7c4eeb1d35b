// The benchmark's options, taken out of the command line before the
// program's own are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/stats.h"

namespace zavok {
namespace {

// Runs FrameStats::TakeOption over a table of command lines. The options it knows are taken out of
// argv along with their values, argc shrinks to match, and what is left must keep its order for
// the program's own options. Refused lines need only return false with an error text.
TEST(FrameStatsTest, TheStatisticsOptionsAreTakenOutOfTheCommandLine) {
    const struct {
        std::vector<const char*> args;
        bool ok;
        const char* path;
        // 0, 0 means that no range was given; a range starting at 0 is refused, and 5:5 is
        // accepted.
        std::int64_t first, last;
        std::vector<std::string> left;
    } cases[] = {
        {{"zavok", "--scale", "2"}, true, "", 0, 0, {"--scale", "2"}},
        {{"zavok", "--stats", "s.txt", "--scale", "2"}, true, "s.txt", 0, 0, {"--scale", "2"}},
        {{"zavok", "--stats=s.txt", "--stats-frames", "1371:4970", "--replay", "w"}, true, "s.txt", 1371, 4970,
         {"--replay", "w"}},
        {{"zavok", "--stats-frames=5:5", "--stats", "x"}, true, "x", 5, 5, {}},
        {{"zavok", "--stats"}, false, "", 0, 0, {}},
        {{"zavok", "--stats="}, false, "", 0, 0, {}},
        {{"zavok", "--stats-frames", "9:3"}, false, "", 0, 0, {}},
        {{"zavok", "--stats-frames=0:3"}, false, "", 0, 0, {}},
        {{"zavok", "--stats-frames=3"}, false, "", 0, 0, {}},
        {{"zavok", "--stats-frames=3:x"}, false, "", 0, 0, {}},
        {{"zavok", "--statsy"}, true, "", 0, 0, {"--statsy"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> storage(c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // storage must not grow after this, since argv points into its strings; they are copies
        // because argv needs writable characters.
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        FrameStats::Options o;
        std::string error;
        const std::string line = storage.size() > 1 ? storage[1] : "";
        ASSERT_EQ(FrameStats::TakeOption(argc, argv.data(), o, error), c.ok) << line << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        EXPECT_EQ(o.path, c.path) << line;
        EXPECT_EQ(o.first, c.first) << line;
        EXPECT_EQ(o.last, c.last) << line;
        std::vector<std::string> left;
        for (int i = 1; i < argc; ++i) left.emplace_back(argv[static_cast<std::size_t>(i)]);
        EXPECT_EQ(left, c.left) << line;
        // The closing null has to move down with argc: for --stats s.txt --scale 2, argc goes from
        // 5 to 3 and argv[3] must be null.
        EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr) << line;
    }
}

}  // namespace
}  // namespace zavok
