// The JSON Lines writer of zavok-headless: exact numbers, escaped texts, and
// objects that cross the writer's buffer (or are larger than it) whole.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "app/headless/dump.h"
#include "platform/random.h"

namespace zavok::testing {
namespace {

class DumpTest : public GameTest {
protected:
    // Dumps one frame per call of `each`, then reads the file back as lines.
    template <typename F>
    std::vector<std::string> Dump(int frames, bool draws, F&& each) {
        std::FILE* f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        {
            DumpWriter w(f);
            for (int i = 0; i < frames; ++i) {
                platform->TakeFrame();
                each(i);
                w.Frame(i + 1, "level", *game, *platform, draws);
            }
            w.Exit(frames, 0);
            EXPECT_TRUE(w.Flush());
        }
        std::string all;
        std::rewind(f);
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
        std::fclose(f);
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find('\n', at);
            EXPECT_NE(end, std::string::npos) << "the last line has no end";
            if (end == std::string::npos) break;
            lines.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // The text after `"key":` up to the next ',' or '}'.
    static std::string Field(const std::string& line, const std::string& key) {
        const std::size_t at = line.find("\"" + key + "\":");
        if (at == std::string::npos) return "(missing)";
        const std::size_t from = at + key.size() + 3;
        return line.substr(from, line.find_first_of(",}", from) - from);
    }

    static std::string Shortest(float v) {
        if (!std::isfinite(v)) return "null";
        char b[32];
        const auto r = std::to_chars(b, b + sizeof b, v);
        return std::string(b, r.ptr);
    }
};

// Every float the dump prints is the shortest text that reads back, exactly
// as std::to_chars writes it, whatever shortcut the writer takes: whole
// numbers, repeats of recent values, signs, zeros, the far ends of the range.
TEST_F(DumpTest, FloatsPrintAsTheShortestRoundTrip) {
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 5.15f, 69.15f, 99999.0f, 99999.5f, 100000.0f,
                                 -100000.0f, 123456.0f, 1e30f, -3e9f, 2147483648.0f, 1e-7f, 0.0025f,
                                 std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    Random r;
    r.Seed(7);
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits = bits << 8 | static_cast<std::uint32_t>(r.Int(0, 255));
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(static_cast<float>(r.Int(-700, 700)) + static_cast<float>(r.Int(0, 99)) * 0.01f);
    }
    // Every value twice: the second time comes from what the writer keeps.
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) values.push_back(values[i]);

    const auto lines = Dump(static_cast<int>(values.size()), false, [&](int i) { game->dragon.x = values[static_cast<std::size_t>(i)]; });
    ASSERT_EQ(lines.size(), values.size() + 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_EQ(line.compare(0, 9, "{\"frame\":"), 0) << line;
        ASSERT_EQ(line.back(), '}') << line;
        const std::size_t dragon = line.find("\"dragon\":{");
        ASSERT_NE(dragon, std::string::npos);
        EXPECT_EQ(Field(line.substr(dragon), "x"), Shortest(values[i])) << "value #" << i;
    }
    EXPECT_EQ(lines.back(), "{\"frame\":" + std::to_string(values.size()) + ",\"exit\":0}");
}

// A text far larger than the writer's buffer, full of characters to escape,
// among ordinary frames: every line comes out whole and in order.
TEST_F(DumpTest, TextsLargerThanTheBufferAreEscapedWhole) {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += "a\"\\\x01\x7f"[i % 5];
    std::string escaped;
    for (int i = 0; i < 60000; ++i) {
        const char* pieces[] = {"a", "\\\"", "\\\\", "\\u0001", "\\u007f"};
        escaped += pieces[i % 5];
    }
    const auto lines = Dump(40, true, [&](int i) {
        platform->SetColour(255, 255, 255);
        platform->DrawText(i == 17 ? text : "SCORE", 1.0f, 2.0f);
        platform->SetColour(1, 2, 3);
        platform->DrawLine(0.0f, 2.0f, 320.0f, 2.0f);
    });
    ASSERT_EQ(lines.size(), 41u);
    for (int i = 0; i < 40; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(Field(line, "frame"), std::to_string(i + 1));
        const std::string want = "{\"op\":\"text\",\"text\":\"" + (i == 17 ? escaped : std::string("SCORE")) +
                                 "\",\"x\":1,\"y\":2,\"colour\":[255,255,255],\"alpha\":1,\"blend\":\"mask\"},"
                                 "{\"op\":\"line\",\"x1\":0,\"y1\":2,\"x2\":320,\"y2\":2,\"colour\":[1,2,3],"
                                 "\"alpha\":1,\"blend\":\"mask\"}]}";
        ASSERT_GE(line.size(), want.size());
        EXPECT_EQ(line.compare(line.size() - want.size(), want.size(), want), 0) << "frame " << i + 1;
    }
}

}  // namespace
}  // namespace zavok::testing
