// The score table in a real PostgreSQL server that the test starts itself
// (initdb in a scratch folder, run by an unprivileged user when the test
// runs as root), shared by two zavok-scores processes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "headless_run.h"
#include "server_process.h"

namespace zavok::testing {
namespace {

using nlohmann::json;

// A port that was free a moment ago.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Debian's PostgreSQL programs, of whichever version is installed.
std::filesystem::path PostgresBin() {
    const std::filesystem::path root = "/usr/lib/postgresql";
    std::error_code ec;
    for (const auto& v : std::filesystem::directory_iterator(root, ec))
        if (std::filesystem::exists(v.path() / "bin/initdb")) return v.path() / "bin";
    return {};
}

class PostgresServer {
public:
    explicit PostgresServer(const std::filesystem::path& dir) : dir_(dir), port_(FreePort()) {
        const std::filesystem::path bin = PostgresBin();
        if (bin.empty()) {
            why_ = "no initdb under /usr/lib/postgresql (the postgresql package)";
            return;
        }
        // PostgreSQL will not run as root: as root, the data belong to an
        // unprivileged user of the test's own.
        std::string as;
        if (geteuid() == 0) {
            if (!getpwnam("zavok-pgtest") &&
                std::system("useradd --system --no-create-home --shell /usr/sbin/nologin zavok-pgtest") != 0) {
                why_ = "cannot make the user zavok-pgtest";
                return;
            }
            std::filesystem::permissions(dir_, std::filesystem::perms::all);
            as = "runuser -u zavok-pgtest -- ";
        }
        const std::string data = (dir_ / "pg").string();
        pgctl_ = as + (bin / "pg_ctl").string() + " -D " + data;
        const std::string init = as + (bin / "initdb").string() + " -D " + data +
                                 " -U zavok -E UTF8 --locale=C.UTF-8 --auth=trust >" + (dir_ / "initdb.log").string() +
                                 " 2>&1";
        if (std::system(init.c_str()) != 0) {
            why_ = "initdb failed: " + ReadText(dir_ / "initdb.log");
            return;
        }
        const std::string start = pgctl_ + " -w -t 120 -l " + data + "/log -o \"-k " + data + " -p " +
                                  std::to_string(port_) + " -c listen_addresses=127.0.0.1 -c fsync=on\" start >" +
                                  (dir_ / "start.log").string() + " 2>&1";
        if (std::system(start.c_str()) != 0) {
            why_ = "PostgreSQL did not start: " + ReadText(dir_ / "start.log") + ReadText(dir_ / "pg/log");
            return;
        }
        running_ = true;
    }
    ~PostgresServer() {
        if (!running_) return;
        const int stopped = std::system((pgctl_ + " -m fast -w stop >/dev/null 2>&1").c_str());
        (void)stopped;  // nothing more to do if it would not stop
    }
    bool Running() const { return running_; }
    const std::string& Why() const { return why_; }
    std::string Url() const { return "postgresql://zavok@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

private:
    std::filesystem::path dir_;
    int port_;
    std::string pgctl_, why_;
    bool running_ = false;
};

struct Golden {
    const char* file;
    int score, rank;
};

TEST(ScoresPostgres, TwoServersShareOneTable) {
    ScratchDir dir;
    PostgresServer pg(dir.Path());
    ASSERT_TRUE(pg.Running()) << pg.Why();
    const std::vector<std::string> args{"--database", pg.Url(), "--rate", "100000", "--workers", "1"};
    // Both make or upgrade the schema at start, at the same time.
    auto a = std::make_unique<ServerProcess>(args);
    auto b = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(a->Running()) << a->Output();
    ASSERT_TRUE(b->Running()) << b->Output();
    auto ca = a->Client(), cb = b->Client();

    const Golden golden[] = {{"lose.txt", 0, 1}, {"weapons.txt", 131100, 1}, {"win.txt", 124700, 2},
                             {"weave.txt", 5400, 3}};
    for (std::size_t i = 0; i < std::size(golden); ++i) {
        auto& c = i % 2 ? cb : ca;
        const auto r = PostRun(c, GoldenReplay(golden[i].file), "pg" + std::to_string(i));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << r->body;
        EXPECT_EQ(json::parse(r->body)["score"], golden[i].score);
        EXPECT_EQ(json::parse(r->body)["rank"], golden[i].rank);
        // What one server took, the other has.
        auto& other = i % 2 ? ca : cb;
        const auto got = other.Get(("/api/runs/" + std::to_string(json::parse(r->body)["id"].get<int>())).c_str());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->body, GoldenReplay(golden[i].file));
    }
    // A game already taken by one is a duplicate at the other; forged runs
    // enter neither.
    const auto dup = PostRun(cb, GoldenReplay("lose.txt"), "again");
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->status, 409);
    std::string forged = GoldenReplay("win.txt");
    forged.replace(forged.find("152 down space"), 14, "153 down space");
    const auto refused = PostRun(ca, forged, "forger");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);

    // The same new run sent to both at once enters once.
    const std::string file = (dir.Path() / "new.txt").string();
    ASSERT_EQ(RunForLines(std::string(ZAVOK_MAKE_REPLAY_BIN) + " --strategy lose --seed 77 --out " + file).status, 0);
    const std::string run = ReadText(file);
    int statuses[2] = {};
    std::thread ta([&] {
        auto c = a->Client();
        const auto r = PostRun(c, run, "both");
        statuses[0] = r ? r->status : -1;
    });
    std::thread tb([&] {
        auto c = b->Client();
        const auto r = PostRun(c, run, "both");
        statuses[1] = r ? r->status : -1;
    });
    ta.join();
    tb.join();
    EXPECT_EQ(std::min(statuses[0], statuses[1]), 201);
    EXPECT_EQ(std::max(statuses[0], statuses[1]), 409);

    const auto ta2 = ca.Get("/api/table?top=100"), tb2 = cb.Get("/api/table?top=100");
    ASSERT_TRUE(ta2 && tb2);
    EXPECT_EQ(ta2->body, tb2->body);
    const json table = json::parse(ta2->body);
    ASSERT_EQ(table.size(), 5u) << table.dump();
    EXPECT_EQ(table[0]["score"], 131100);
    EXPECT_EQ(table[1]["score"], 124700);
    EXPECT_EQ(table[2]["score"], 5400);
    for (const json& row : table) EXPECT_NE(row["name"], "forger");

    // A restart finds the schema as it is and the table whole.
    EXPECT_EQ(a->Stop(), 0);
    auto c2 = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(c2->Running()) << c2->Output();
    const auto after = c2->Client().Get("/api/table?top=100");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, tb2->body);
}

}  // namespace
}  // namespace zavok::testing
