// The score server as a client sees it: a real zavok-scores process on
// 127.0.0.1 with a real database, sent real and forged runs.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "headless_run.h"
#include "server_process.h"

namespace zavok::testing {
namespace {

using nlohmann::json;

// One reference replay and what the server must report after playing it. Other tests lean on these
// numbers too: the 7745 frame cap used for the edited runs sits between win.txt at 7743 and
// weapons.txt at 7750, so a new recording may need a new cap.
struct Golden {
    const char* file;
    int score;
    int frames;
    bool won;
};
// As tests/replays/README.md lists them.
constexpr Golden kGolden[] = {{"lose.txt", 0, 483, false},
                              {"weapons.txt", 131100, 7750, true},
                              {"win.txt", 124700, 7743, true},
                              {"weave.txt", 5400, 1496, false}};

// `text` with the first line that starts with `from` replaced by `to`
// (removed when `to` is empty); unchanged when no line does.
std::string EditLine(const std::string& text, const std::string& from, const std::string& to) {
    // The newline in the pattern ties the match to the start of a line, so the very first line of
    // the text can never match. The search runs from the end, so where several lines match, the
    // last one is edited.
    std::size_t at = text.rfind("\n" + from);
    if (at == std::string::npos) return text;
    ++at;
    // The end lies just past the newline, so the old line goes together with its line break. The
    // line being edited must therefore end in a newline.
    const std::size_t end = text.find('\n', at) + 1;
    return text.substr(0, at) + (to.empty() ? "" : to + "\n") + text.substr(end);
}

// The lines of `text` up to frame `last`, the header's included.
std::string CutAt(const std::string& text, long last) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Every line, the last included, has to end in a newline, because the loop moves on
        // through the position found here.
        const std::size_t end = text.find('\n', pos) + 1;
        const std::string line = text.substr(pos, end - pos);
        pos = end;
        // Lines starting with '#' are kept without being parsed; any other line must begin with
        // its frame number, or stol throws. Lines at exactly `last` stay in, and the first later
        // one ends the copy.
        if (line[0] != '#' && std::stol(line) > last) break;
        out += line;
    }
    return out;
}

// A failed request or a status other than 200 also gives an empty array, so an empty result alone
// does not tell an empty table from no answer.
json Table(ServerProcess& server, int top = 100) {
    auto c = server.Client();
    auto r = c.Get(("/api/table?top=" + std::to_string(top)).c_str());
    if (!r || r->status != 200) return json::array();
    return json::parse(r->body);
}

// Each test gets its own fixture object and so its own scratch directory and database. The servers
// are locals of the test body, which are destroyed before the fixture and its directory.
class ScoresApi : public ::testing::Test {
protected:
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> more = {}) {
        // The rate is set high so that tests which post many runs in a row are not answered with
        // 429. Tests about the limit itself start their own process.
        std::vector<std::string> args{"--database", (dir.Path() / "scores.db").string(), "--rate", "100000",
                                      "--workers", "2"};
        args.insert(args.end(), more.begin(), more.end());
        auto s = std::make_unique<ServerProcess>(args);
        // ASSERT_TRUE needs a function that returns void, so a failed start is only recorded here,
        // and each test asserts Running() again before it uses the server.
        EXPECT_TRUE(s->Running()) << s->Output();
        return s;
    }
    ScratchDir dir;
};

TEST_F(ScoresApi, GoldenRunsEnterWithTheirTrueScoresAndRanks) {
    auto server = Start();
    ASSERT_TRUE(server->Running());
    auto c = server->Client();
    // A rank is the place at the moment of entry: lose.txt with 0 enters an empty table as 1,
    // weapons.txt goes above it as 1, win.txt lands below weapons.txt as 2, and weave.txt with
    // 5400 comes between win.txt and lose.txt as 3.
    const int expectedRank[] = {1, 1, 2, 3};  // as they come, in the order above
    for (std::size_t i = 0; i < std::size(kGolden); ++i) {
        const auto r = PostRun(c, GoldenReplay(kGolden[i].file), "player" + std::to_string(i));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << kGolden[i].file << ": " << r->body;
        const json j = json::parse(r->body);
        EXPECT_EQ(j["score"], kGolden[i].score) << kGolden[i].file;
        EXPECT_EQ(j["frames"], kGolden[i].frames) << kGolden[i].file;
        EXPECT_EQ(j["won"], kGolden[i].won) << kGolden[i].file;
        EXPECT_EQ(j["rank"], expectedRank[i]) << kGolden[i].file;
        EXPECT_EQ(j["name"], "player" + std::to_string(i));
        // The replay comes back as it was sent, to be watched.
        const auto got = c.Get(("/api/runs/" + std::to_string(j["id"].get<int>())).c_str());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        EXPECT_EQ(got->body, GoldenReplay(kGolden[i].file));
    }
    const json table = Table(*server);
    ASSERT_EQ(table.size(), 4u) << table.dump();
    const char* order[] = {"weapons.txt", "win.txt", "weave.txt", "lose.txt"};
    for (std::size_t i = 0; i < 4; ++i) {
        // Looked up by file name because the table is sorted by score while kGolden is in posting
        // order. Each name in `order` must exist in kGolden, since the result is dereferenced
        // directly.
        const auto& g = *std::find_if(std::begin(kGolden), std::end(kGolden),
                                      [&](const Golden& x) { return std::string(x.file) == order[i]; });
        EXPECT_EQ(table[i]["rank"], i + 1);
        EXPECT_EQ(table[i]["score"], g.score);
        EXPECT_EQ(table[i]["frames"], g.frames);
        EXPECT_EQ(table[i]["won"], g.won);
        // regex_match has to cover the whole string, so fractions of a second or an offset in
        // place of the Z would fail.
        EXPECT_TRUE(std::regex_match(table[i]["date"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    }
    EXPECT_EQ(Table(*server, 2).size(), 2u);
    // 0 and 101 lie just outside the accepted range; 100, the default of Table(), is accepted.
    for (const char* bad : {"0", "101", "x", "-1"}) {
        const auto r = c.Get((std::string("/api/table?top=") + bad).c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << bad;
    }
    const auto missing = c.Get("/api/runs/999");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(ScoresApi, EditedRunsAreRefusedWithTheReasonAndNeverEnterTheTable) {
    // The cap lets win.txt through with 7743 frames and stops weapons.txt with 7750, so one server
    // serves both the "too-long" case and the edits of win.txt.
    auto server = Start({"--max-frames", "7745"});
    ASSERT_TRUE(server->Running());
    auto c = server->Client();
    const std::string win = GoldenReplay("win.txt");
    const std::string weapons = GoldenReplay("weapons.txt");
    struct Case {
        const char* what;
        std::string body;
        const char* reason;
        // The frame at which the mismatch is reported, not the one edited: an input moved from 152
        // to 153 is reported at 300. Zero means the case expects no particular frame.
        int frame;  // out of step: where
    } cases[] = {
        {"an input line changed", EditLine(win, "152 down space", "153 down space"), "out-of-step", 300},
        {"the end line moved back, the rest cut", CutAt(win, 6900) + "6900 end 3e568d72f7d0bf8d\n", "out-of-step",
         6900},
        {"the end line moved back", EditLine(win, "7743 end", "7600 end 3e568d72f7d0bf8d"), "unreadable", 0},
        {"the end line cut off", EditLine(win, "7743 end", ""), "truncated", 0},
        {"other rules of play", EditLine(win, "# best 0", "# best 0\n# rules 2"), "other-rules", 0},
        {"another hash layout", EditLine(win, "# best 0", "# best 0\n# layout 7"), "other-rules", 0},
        {"longer than the cap", weapons, "too-long", 0},
        {"not a replay", "GET / HTTP/1.0\n", "unreadable", 0},
    };
    for (const Case& k : cases) {
        // EditLine returns its input unchanged when nothing matches, and the unedited run would be
        // accepted, so a stale pattern is caught here rather than as a puzzling status.
        ASSERT_NE(k.body, win) << k.what << ": the edit did not apply";
        const auto r = PostRun(c, k.body, "forger");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, 422) << k.what << ": " << r->body;
        const json j = json::parse(r->body);
        EXPECT_EQ(j["reason"], k.reason) << k.what << ": " << r->body;
        if (k.frame) {
            EXPECT_EQ(j["frame"], k.frame) << k.what;
        }
    }
    // Has to come before the next post, which is accepted and adds a row.
    EXPECT_TRUE(Table(*server).empty()) << Table(*server).dump();
    // Another "# version" alone is no reason: the play decides.
    const auto r = PostRun(c, EditLine(win, "# version", "# version 9.9.9"), "anyone");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << r->body;
}

TEST_F(ScoresApi, RunThatStopsBeforeItsGameEndsIsRefused) {
    auto server = Start();
    ASSERT_TRUE(server->Running());
    const std::string file = (dir.Path() / "short.txt").string();
    // The tool writes a complete recording that stops at frame 900, unlike the case with its end
    // line cut off, so the expected reason is "no-game-end" and not "truncated".
    const auto made = RunForLines(std::string(ZAVOK_MAKE_REPLAY_BIN) + " --strategy win --seed 5 --max-frames 900 --out " +
                                  file);
    ASSERT_EQ(made.status, 0);
    auto c = server->Client();
    const auto r = PostRun(c, ReadText(file), "early");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422) << r->body;
    EXPECT_EQ(json::parse(r->body)["reason"], "no-game-end");
    EXPECT_TRUE(Table(*server).empty());
}

TEST_F(ScoresApi, TheHeaderChangesNothingStoredAndTheSameGameEntersOnce) {
    auto server = Start();
    ASSERT_TRUE(server->Running());
    auto c = server->Client();
    const std::string lose = GoldenReplay("lose.txt");
    // The header's claims: a name and a best score of its own.
    const std::string claims = EditLine(lose, "# best 0", "# best 0\n# name Mallory\n# score 999999");
    const auto first = PostRun(c, claims, "Alice");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;
    // The score comes from playing the run, so the 999999 claimed in the header has no effect.
    EXPECT_EQ(json::parse(first->body)["score"], 0);
    // The same input in other bytes: CRLF, comments, a byte order mark, a
    // key by its code.
    std::string crlf;
    for (char ch : lose) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // The untouched file belongs in this list because the stored run was posted with extra header
    // lines; even the plain file must count as a duplicate of it.
    const std::string same[] = {lose, crlf, "\xEF\xBB\xBF" + lose, lose + "# a comment\n",
                                EditLine(lose, "# best 0", "# best 0\n# played by someone else")};
    for (const std::string& body : same) {
        const auto r = PostRun(c, body, "Bob");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 409) << r->body;
        // A refused duplicate names the run already stored, so the id must match the first answer.
        EXPECT_EQ(json::parse(r->body)["id"], json::parse(first->body)["id"]);
    }
    // A best score changed in the header: the game shows another best on
    // its GAME OVER, so the play no longer matches the hashes.
    const auto best = PostRun(c, EditLine(lose, "# best 0", "# best 500"), "Bob");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->status, 422) << best->body;
    const json table = Table(*server);
    ASSERT_EQ(table.size(), 1u) << table.dump();
    // The duplicates posted as Bob must not rename the entry.
    EXPECT_EQ(table[0]["name"], "Alice");
    EXPECT_EQ(table[0]["score"], 0);
}

TEST_F(ScoresApi, OversizeRunsAreRefusedBeforeTheyArePlayed) {
    auto server = Start();
    ASSERT_TRUE(server->Running());
    auto c = server->Client();
    // The padding is all '#', the comment character, so the size should be the only ground for
    // refusal.
    const std::string big = GoldenReplay("lose.txt") + std::string((4u << 20), '#');
    const auto r = PostRun(c, big, "big");
    // The server may close the connection after its answer, before the
    // whole body is sent; the answer, when it arrives, is 413.
    if (r) {
        EXPECT_EQ(r->status, 413) << r->body;
    }
    EXPECT_TRUE(Table(*server).empty());
    // The first server is still running on scores.db, so this one gets its own database. Its limit
    // of 1000 bytes is below the 1149 of a run that other tests see accepted.
    auto small = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--database", (dir.Path() / "small.db").string(), "--max-bytes", "1000"});
    ASSERT_TRUE(small->Running());
    auto c2 = small->Client();
    const auto r2 = PostRun(c2, GoldenReplay("lose.txt"), "big");  // 1149 bytes
    if (r2) {
        EXPECT_EQ(r2->status, 413) << r2->body;
    }
    EXPECT_TRUE(Table(*small).empty());
}

TEST_F(ScoresApi, NamesAreCheckedBeforeTheRunIsPlayed) {
    auto server = Start();
    ASSERT_TRUE(server->Running());
    auto c = server->Client();
    // The 17 letters are one over the limit. Some literals are split in two because a hex escape
    // takes in every hex digit after it: "\x01b" would be one character, not two.
    const std::string bad[] = {"", std::string(17, 'a'), "a\x01" "b", "a\nb", "\x7f", "a\xc2\x85",
                               "\xe2\x80\xae" "evil", "x\xe2\x81\xa6y", "\xef\xbb\xbf" "bom", "\xff\xfe",
                               "\xc0\xaf", " lead", "trail ", "\xe2\x80\x8b"};
    for (const std::string& name : bad) {
        const auto r = PostRun(c, GoldenReplay("lose.txt"), name);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << "'" << name << "': " << r->body;
        EXPECT_EQ(json::parse(r->body)["reason"], "bad-name");
    }
    // Posted directly because PostRun takes a name, and here no name is sent at all.
    const auto none = c.Post("/api/runs", GoldenReplay("lose.txt"), "text/plain");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 400);
    EXPECT_TRUE(Table(*server).empty());
    // Sixteen characters of any script will do, and come back as sent.
    const std::string good = "\xe7\xab\x9c<b>&\"Zo\xc3\xab\"</b> x";  // the first is three bytes
    // The limit counts characters, not bytes: this name has 16 characters in 19 bytes. A 201 also
    // shows that no refused attempt stored the run, since a stored copy would make this one a 409.
    const auto r = PostRun(c, GoldenReplay("lose.txt"), good);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(Table(*server)[0]["name"], good);
}

TEST_F(ScoresApi, TooManyRunsFromOneAddressAreTurnedAway) {
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--database", (dir.Path() / "rate.db").string(), "--rate", "2", "--trusted-proxy", "127.0.0.2"});
    ASSERT_TRUE(server->Running());
    auto c = server->Client();
    const std::string lose = GoldenReplay("lose.txt");
    // A forwarded-for header from a client that is no trusted proxy changes nothing.
    int answers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto r = PostRun(c, lose, "rate", {{"X-Forwarded-For", "10.0.0." + std::to_string(i)}});
        ASSERT_TRUE(r);
        answers[i] = r->status;
    }
    EXPECT_EQ(answers[0], 201);
    EXPECT_EQ(answers[1], 409);
    EXPECT_EQ(answers[2], 429);
    // A run not yet stored gets the same answer, so the 429 has nothing to do with duplicates.
    const auto limited = PostRun(c, GoldenReplay("weave.txt"), "rate");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(Table(*server).size(), 1u);
    server->Stop();

    // Behind a proxy it trusts, the server counts the clients the proxy names.
    auto proxied = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--database", (dir.Path() / "proxied.db").string(), "--rate", "1", "--trusted-proxy", "127.0.0.1"});
    ASSERT_TRUE(proxied->Running());
    auto p = proxied->Client();
    const std::pair<const char*, int> sent[] = {{"10.0.0.1", 201}, {"10.0.0.1", 429}, {"10.0.0.2", 409},
                                                {"10.0.0.3, 10.0.0.1", 429}, {"10.0.0.1, 10.0.0.4", 409}};
    for (const auto& [forwarded, status] : sent) {
        const auto r = PostRun(p, lose, "proxied", {{"X-Forwarded-For", forwarded}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status) << forwarded << ": " << r->body;
    }
}

}  // namespace
}  // namespace zavok::testing
