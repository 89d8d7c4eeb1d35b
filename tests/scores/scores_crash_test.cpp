// kill -9 in the middle of a load: every run the server answered 201 for is
// in the table after a restart, and nothing is in it twice. SIGTERM: the
// requests in flight are answered before the server ends.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "headless_run.h"
#include "server_process.h"

namespace zavok::testing {
namespace {

using nlohmann::json;

// Distinct real runs: games the losing bot plays with seeds of their own.
std::vector<std::string> MakeRuns(const ScratchDir& dir, int count, std::uint64_t firstSeed) {
    std::vector<std::string> runs;
    for (int i = 0; i < count; ++i) {
        const std::string file = (dir.Path() / ("run" + std::to_string(i) + ".txt")).string();
        const auto made = RunForLines(std::string(ZAVOK_MAKE_REPLAY_BIN) + " --strategy lose --seed " +
                                      std::to_string(firstSeed + static_cast<std::uint64_t>(i)) + " --out " + file);
        if (made.status != 0) return {};
        runs.push_back(ReadText(file));
    }
    return runs;
}

TEST(ScoresCrash, EveryRunConfirmedBeforeKill9IsThereAfterRestart) {
    ScratchDir dir;
    const std::vector<std::string> runs = MakeRuns(dir, 60, 1000);
    ASSERT_EQ(runs.size(), 60u);
    const std::vector<std::string> args{"--database", (dir.Path() / "scores.db").string(), "--rate", "100000",
                                        "--workers", "2"};
    auto server = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(server->Running()) << server->Output();

    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::size_t>> confirmed;  // id, run
    std::atomic<std::size_t> next{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 20; ++t)
        clients.emplace_back([&] {
            auto c = server->Client();
            for (std::size_t i; (i = next++) < runs.size();) {
                const auto r = PostRun(c, runs[i], "crash" + std::to_string(i));
                if (!r) return;  // the server is gone
                if (r->status != 201) continue;
                const std::lock_guard lock(mutex);
                confirmed.emplace_back(json::parse(r->body)["id"].get<std::int64_t>(), i);
                ++answered;
            }
        });
    // Kill it once a good part of the runs has been confirmed, while more
    // are in flight.
    const auto cap = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (answered < 20 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->Stop(SIGKILL), -1);
    for (auto& t : clients) t.join();
    ASSERT_GE(confirmed.size(), 20u);

    auto again = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(again->Running()) << again->Output();
    auto c = again->Client();
    const auto table = c.Get("/api/table?top=100");
    ASSERT_TRUE(table);
    std::set<std::int64_t> ids;
    for (const json& row : json::parse(table->body)) EXPECT_TRUE(ids.insert(row["id"].get<std::int64_t>()).second);
    for (const auto& [id, run] : confirmed) {
        EXPECT_TRUE(ids.count(id)) << "run " << id << " was confirmed and is lost";
        const auto got = c.Get(("/api/runs/" + std::to_string(id)).c_str());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->body, runs[run]);
    }
    // What was in flight may or may not be there; sent again, nothing doubles.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto r = PostRun(c, runs[i], "again");
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->status == 201 || r->status == 409) << r->body;
    }
    const auto full = c.Get("/api/table?top=100");
    ASSERT_TRUE(full);
    EXPECT_EQ(json::parse(full->body).size(), runs.size());
}

TEST(ScoresCrash, SigtermFinishesTheRequestsInFlight) {
    ScratchDir dir;
    const std::vector<std::string> args{"--database", (dir.Path() / "scores.db").string(), "--rate", "100000",
                                        "--workers", "1"};
    auto server = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(server->Running()) << server->Output();
    // Won games take the one worker long enough that most of the 16 clients'
    // runs wait for it when the signal comes, just after the first answer.
    const std::string runs[] = {GoldenReplay("win.txt"), GoldenReplay("weapons.txt")};
    std::atomic<bool> signalled{false};
    std::atomic<int> afterSignal{0}, broken{0}, answered{0};
    std::mutex mutex;
    std::vector<std::int64_t> confirmed;
    std::vector<std::thread> clients;
    for (int t = 0; t < 16; ++t)
        clients.emplace_back([&, t] {
            auto c = server->Client();
            const auto r = PostRun(c, runs[t % 2], "term" + std::to_string(t));
            if (!r) return;  // not taken: the server had stopped listening
            if (r->status != 201 && r->status != 409) ++broken;
            if (signalled) ++afterSignal;
            ++answered;
            if (r->status == 201) {
                const std::lock_guard lock(mutex);
                confirmed.push_back(json::parse(r->body)["id"].get<std::int64_t>());
            }
        });
    const auto cap = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (answered == 0 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    signalled = true;
    EXPECT_EQ(server->Stop(SIGTERM), 0) << server->Output();
    for (auto& t : clients) t.join();
    EXPECT_EQ(broken, 0);
    EXPECT_GE(afterSignal, 1) << "no request was in flight at the signal, or none was finished";
    auto again = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(again->Running());
    auto c = again->Client();
    for (const std::int64_t id : confirmed) {
        const auto got = c.Get(("/api/runs/" + std::to_string(id)).c_str());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200) << id;
    }
}

}  // namespace
}  // namespace zavok::testing
