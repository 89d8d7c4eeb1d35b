// The score server's parts that need no socket: names, the client's
// address behind proxies, the limit per address.
#include <gtest/gtest.h>

#include "app/scores/player_name.h"
#include "app/scores/rate_limit.h"
#include "app/scores/server.h"

namespace zavok::scores {
namespace {

TEST(ClientAddressTest, ForwardedForIsBelievedFromTrustedProxiesOnly) {
    const std::vector<std::string> proxies{"10.1.1.1", "10.1.1.2"};
    struct Case {
        const char* peer;
        std::vector<std::string> forwarded;
        const char* client;
    } cases[] = {
        {"203.0.113.5", {"198.51.100.7"}, "203.0.113.5"},             // not a proxy: its header is a claim
        {"10.1.1.1", {}, "10.1.1.1"},                                   // a proxy that names nobody
        {"10.1.1.1", {"198.51.100.7"}, "198.51.100.7"},
        {"10.1.1.1", {"6.6.6.6, 198.51.100.7"}, "198.51.100.7"},      // what the client wrote is left of it
        {"10.1.1.1", {"198.51.100.7, 10.1.1.2"}, "198.51.100.7"},     // two proxies of ours
        {"10.1.1.1", {"6.6.6.6", "198.51.100.7 , 10.1.1.2"}, "198.51.100.7"},  // headers in order
        {"10.1.1.1", {"10.1.1.2"}, "10.1.1.2"},                        // only proxies: the first
        {"10.1.1.1", {" , "}, "10.1.1.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClientAddress(c.peer, c.forwarded, proxies), c.client) << c.peer;
}

TEST(RateLimitTest, EachAddressHasItsBucketThatFillsAgainWithTime) {
    RateLimit limit(2);
    const auto t = RateLimit::Clock::now();
    EXPECT_TRUE(limit.Take("a", t));
    EXPECT_TRUE(limit.Take("a", t));
    EXPECT_FALSE(limit.Take("a", t));
    EXPECT_TRUE(limit.Take("b", t));
    EXPECT_FALSE(limit.Take("a", t + std::chrono::seconds(29)));
    EXPECT_TRUE(limit.Take("a", t + std::chrono::seconds(31)));  // half a minute: one more run
    EXPECT_FALSE(limit.Take("a", t + std::chrono::seconds(32)));
}

TEST(PlayerNameTest, PrintableNamesOfOneToSixteenCharacters) {
    for (const char* good : {"a", "Zo\xc3\xab", "0123456789abcdef", "\xe7\xab\x9c\xe7\xab\x9c", "a b", "<script>",
                             "\xf0\x9f\x90\x89"})
        EXPECT_EQ(NameProblem(good), "") << good;
    for (const char* bad : {"", "0123456789abcdefg", "\t", "a\x1b[31m", "\xc2\x9b", "\xe2\x80\x8f", "\xe2\x81\xa9",
                            "\xd8\x9c", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\x80\xaf", "\xe7\xab", " a", "a "})
        EXPECT_NE(NameProblem(bad), "") << bad;
}

}  // namespace
}  // namespace zavok::scores
