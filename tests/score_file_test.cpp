// The best-score file under attack and by accident, through the real game and
// its real file code: each game runs in a child process, in a fresh folder,
// from the title to GAME OVER and back to the title, as a player would. A
// planted link, a rival game in the same folder (held back by this test
// holding the lock), a file the player may not read or write (as an
// unprivileged user), a device, a FIFO and a huge sparse file; a slow disk
// under many games at once; a folder shared by two players.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "shell/scores.h"

// A slow disk, for the games of this test that ask for one: every fsync takes
// this much longer. (Defined here, it stands in for the C library's for the
// whole test program; the delay is 0 but in a child game that sets it.)
namespace {
int fsyncDelayMs = 0;
}  // namespace

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (fsyncDelayMs > 0) usleep(static_cast<useconds_t>(fsyncDelayMs) * 1000);
    return real(fd);
}

namespace zavok {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr uid_t kNobody = 65534;
constexpr const char* kLockFile = "Scores.dat.lock";

Bytes LittleEndian(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// At most the first kilobyte, without following a link; none when absent or
// not a regular file.
std::optional<Bytes> Contents(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(p, ec))) return std::nullopt;
    std::ifstream f(p, std::ios::binary);
    Bytes b(1024);
    f.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    b.resize(static_cast<std::size_t>(f.gcount()));
    return b;
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t v = 0;
    while (io >> key >> v)
        if (key == "rchar:") return v;
    return 0;
}

// A fresh folder, the working directory while the test runs. Open to the
// unprivileged user when the test runs as root, as a player's own folder.
class ScoreFolder : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        std::string d = (fs::temp_directory_path() / "zavok-scorefile-XXXXXX").string();
        ASSERT_NE(mkdtemp(d.data()), nullptr);
        dir_ = d;
        if (getuid() == 0) {
            ASSERT_EQ(chown(d.c_str(), kNobody, kNobody), 0);
        }
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(home_);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path home_, dir_;
};

// ---- a game in a child process ----

struct Player {
    std::int32_t score = 0;
    bool unprivileged = false;  // as user 65534 when run by root
    mode_t umask = 022;
    uid_t user = 0;         // as this user, a member of kPlayersGroup (needs root)
    int fsyncDelayMs = 0;   // a slow disk
};

// Two players who share a folder through their group. Made up for the test:
// root may become any user, whether the system knows the number or not.
constexpr uid_t kPlayerA = 64101, kPlayerB = 64102;
constexpr gid_t kPlayersGroup = 64100;

struct Outcome {
    bool finished = false;  // reached GAME OVER and the title, and ended
    std::string skipped;    // why the game could not run as asked
    std::int32_t shown = -1;
    std::uint64_t bytesRead = 0;  // read while GAME OVER was settled
    std::string err;              // its standard error
};

struct Report {
    std::int32_t shown;
    std::uint64_t bytesRead;
};

// Only the pipes to the test stay open in the child: not a lock file the
// test holds, which would look like the game's own.
void CloseInheritedFiles(int keep) {
    std::vector<int> fds;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(e.path().filename().c_str());
        if (fd > 2 && fd != keep) fds.push_back(fd);
    }
    for (const int fd : fds) close(fd);
}

[[noreturn]] void RunChild(const Player& p, int reportFd, int errFd) {
    dup2(errFd, 2);
    CloseInheritedFiles(reportFd);
    const char ready = 'r';
    if (write(reportFd, &ready, 1) != 1) _exit(8);
    umask(p.umask);
    fsyncDelayMs = p.fsyncDelayMs;
    if (p.user != 0) {
        const gid_t groups[] = {kPlayersGroup};
        if (getuid() != 0) {
            std::fprintf(stderr, "only root can play as two different users; this test runs as user %u", getuid());
            _exit(77);
        }
        if (setgroups(1, groups) != 0 || setgid(p.user) != 0 || setuid(p.user) != 0) {
            std::fprintf(stderr, "cannot become user %u: %s", p.user, std::strerror(errno));
            _exit(77);
        }
    }
    if (p.unprivileged && getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || getuid() != kNobody)) {
        std::fprintf(stderr, "cannot become user %u: %s", kNobody, std::strerror(errno));
        _exit(77);
    }
    HeadlessPlatform pf;
    pf.recordDraws = false;
    Game g(pf, GameOptions{0, 1});
    if (!g.Startup(g.pf.Millis())) _exit(3);
    pf.TapKey(vk::Enter);
    for (int i = 0; i < 200 && g.flow.screen != Screen::Level; ++i) g.Step(g.pf.TakeInput());
    if (g.flow.screen != Screen::Level) _exit(4);
    g.run.score = p.score;
    pf.TapKey(vk::Esc);
    const std::uint64_t before = BytesReadSoFar();
    g.Step(g.pf.TakeInput());
    const Report r{g.run.bestScore, BytesReadSoFar() - before};
    if (g.flow.screen != Screen::GameOver) _exit(5);
    g.Step(g.pf.TakeInput());
    pf.TapKey(vk::Space);
    g.Step(g.pf.TakeInput());
    if (g.flow.screen != Screen::Title) _exit(6);
    if (write(reportFd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(7);
    _exit(0);
}

class ChildGame {
public:
    explicit ChildGame(const Player& p) {
        int report[2], err[2];
        if (pipe(report) != 0 || pipe(err) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(report[0]);
            close(err[0]);
            RunChild(p, report[1], err[1]);
        }
        close(report[1]);
        close(err[1]);
        report_ = report[0];
        err_ = err[0];
        char ready = 0;  // the child has let go of what it inherited
        if (read(report_, &ready, 1) != 1) ready = 0;
    }
    ~ChildGame() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0) close(report_);
        if (err_ >= 0) close(err_);
    }
    pid_t Pid() const { return pid_; }
    bool Running() {
        if (reaped_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
        return !reaped_;
    }
    // True once the game has the lock file open (it waits for the lock), or
    // has ended without ever opening it.
    bool WaitsForTheLock() {
        for (;;) {
            if (!Running()) return false;
            std::error_code ec;
            for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec)) {
                const fs::path to = fs::read_symlink(fd.path(), ec);
                if (!ec && to.filename() == kLockFile) return true;
            }
            usleep(1000);
        }
    }
    // Waits for the game to end; one that has not ended after a minute hangs
    // (on a FIFO, reading a device for ever) and is killed.
    Outcome Finish() {
        Outcome out;
        for (int waited = 0; Running() && waited < 60000; waited += 5) usleep(5000);
        if (Running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            out.err = "hung, killed after 60 s";
            return out;
        }
        char buf[4096];
        for (ssize_t n; (n = read(err_, buf, sizeof buf)) > 0;) out.err.append(buf, static_cast<std::size_t>(n));
        if (WIFEXITED(status_) && WEXITSTATUS(status_) == 77) {
            out.skipped = out.err;
            return out;
        }
        Report r{};
        out.finished = WIFEXITED(status_) && WEXITSTATUS(status_) == 0 &&
                       read(report_, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        out.shown = r.shown;
        out.bytesRead = r.bytesRead;
        if (!out.finished) out.err += " (status " + std::to_string(status_) + ")";
        return out;
    }

private:
    pid_t pid_ = -1;
    int report_ = -1, err_ = -1, status_ = 0;
    bool reaped_ = false;
};

Outcome PlayGame(const Player& p) { return ChildGame(p).Finish(); }

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// ---- special files ----

TEST_F(ScoreFolder, SpecialFilesAreLeftAloneAndNeverHangGameOver) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::int32_t shown;
        bool record;  // the score is saved (the old thing replaced)
    } cases[] = {
        {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "Scores.dat"); }, 0, false},
        {"a FIFO nobody writes to", [] { ASSERT_EQ(mkfifo("Scores.dat", 0644), 0); }, 0, false},
        {"a folder", [] { fs::create_directory("Scores.dat"); }, 0, false},
        {"a link to a folder", [] { fs::create_directory_symlink("/", "Scores.dat"); }, 0, false},
        {"a 1 GiB sparse file holding 1000", [] {
             WriteBytes("Scores.dat", LittleEndian(1000));
             fs::resize_file("Scores.dat", std::uintmax_t{1} << 30);
         }, 5000, true},
        {"a link to nothing", [] { fs::create_symlink("gone", "Scores.dat"); }, 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        c.make();
        const Outcome o = PlayGame({5000});
        EXPECT_TRUE(o.finished) << o.err;
        if (!o.finished) continue;
        EXPECT_EQ(o.shown, c.shown);
        EXPECT_LT(o.bytesRead, 4096u) << "the game reads the 4 bytes of a score, no more";
        if (c.record) {
            EXPECT_EQ(Contents("Scores.dat"), LittleEndian(5000));
            EXPECT_EQ(o.err, "");
        } else {
            EXPECT_EQ(Lines(o.err), 1) << o.err;
            EXPECT_NE(o.err.find("Scores.dat"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find("left as it is"), std::string::npos) << o.err;
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("Scores.dat"))) << "replaced by a file";
        }
    }
}

// ---- what the player may not read or write ----

TEST_F(ScoreFolder, AFileThePlayerMayNotReadOrWriteIsNeverReplaced) {
    struct Case {
        const char* what;
        mode_t fileMode;    // Scores.dat holding 75536, owned by the player
        mode_t folderMode;  // the folder, owned by the player
        std::int32_t shown;
        const char* says;
        std::vector<std::string> files;  // in the folder afterwards
    } cases[] = {
        {"mode 000", 0000, 0755, 0, "cannot open it (Permission denied); it is left as it is", {"Scores.dat"}},
        {"mode 0444", 0444, 0755, 75536, "could not save the best score to Scores.dat: it is read-only",
         {"Scores.dat", kLockFile}},
        {"a folder the player may not write", 0644, 0555, 75536, "could not save the best score to Scores.dat",
         {"Scores.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(".", fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        WriteBytes("Scores.dat", LittleEndian(75536));
        if (getuid() == 0) {
            ASSERT_EQ(chown("Scores.dat", kNobody, kNobody), 0);
        }
        ASSERT_EQ(chmod("Scores.dat", c.fileMode), 0);
        ASSERT_EQ(chmod(".", c.folderMode), 0);
        const Outcome o = PlayGame({80000, true});
        chmod(".", 0755);
        if (!o.skipped.empty()) GTEST_SKIP() << "the game cannot run as an unprivileged user: " << o.skipped;
        ASSERT_TRUE(o.finished) << o.err;
        EXPECT_EQ(o.shown, c.shown);
        EXPECT_EQ(Lines(o.err), 1) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(Names("."), c.files) << "no temporary file left beside it";
        struct stat st {};
        ASSERT_EQ(stat("Scores.dat", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode) << "the file was replaced";
        chmod("Scores.dat", 0644);
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(75536));
    }
}

// A new file is the player's, readable by others as the umask allows; a
// replaced one keeps the permissions it had.
TEST_F(ScoreFolder, ANewRecordFileTakesTheUmaskAndAReplacedOneKeepsItsMode) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        std::filesystem::remove("Scores.dat");
        Outcome o = PlayGame({300, true, mask});
        if (!o.skipped.empty()) GTEST_SKIP() << "the game cannot run as an unprivileged user: " << o.skipped;
        ASSERT_TRUE(o.finished) << o.err;
        struct stat st {};
        ASSERT_EQ(stat("Scores.dat", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
        ASSERT_EQ(chmod("Scores.dat", 0640), 0);
        o = PlayGame({400, true, mask});
        ASSERT_TRUE(o.finished) << o.err;
        ASSERT_EQ(stat("Scores.dat", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(400));
    }
}

// ---- a planted link ----

// Another user who may write in the folder plants links where the game
// writes: under the old fixed temporary name, and as the lock file. The
// file they point at must come out of it unharmed.
TEST_F(ScoreFolder, LinksPlantedBesideTheFileNeverLeadTheGameIntoAnotherFile) {
    const fs::path victim = fs::temp_directory_path() / ("zavok-victim-" + std::to_string(getpid()));
    struct Case {
        const char* link;
        bool saved;
    } cases[] = {{"Scores.dat.tmp", true}, {kLockFile, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        const Bytes precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's', '\n'};
        WriteBytes(victim, precious);
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        WriteBytes("Scores.dat", LittleEndian(1000));
        fs::create_symlink(victim, c.link);
        const Outcome o = PlayGame({5400});
        ASSERT_TRUE(o.finished) << o.err;
        EXPECT_EQ(Contents(victim), precious);
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(c.saved ? 5400 : 1000));
        EXPECT_EQ(o.shown, c.saved ? 5400 : 1000);
        EXPECT_EQ(Lines(o.err), c.saved ? 0 : 1) << o.err;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.link))) << "the planted link is left as it is";
        fs::remove(victim);
    }
}

// ---- two games in one folder ----

// Writes a record as another game does while it holds the lock.
void SaveAsAnotherGame(std::int32_t score) {
    WriteBytes("Scores.dat.other", LittleEndian(score));
    fs::rename("Scores.dat.other", "Scores.dat");
}

// The test holds the lock, as a game saving its record would: the game under
// test has read the old best score and waits; meanwhile the other game
// saves its own record; then the lock is let go. Whichever order, the file
// ends with the higher score, and the game shows it.
TEST_F(ScoreFolder, TwoGamesInOneFolderNeverLoseTheHigherRecord) {
    struct Case {
        std::int32_t mine, other;
    } cases[] = {{5400, 3900}, {3900, 5400}, {5400, 5400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mine) + " waits while " + std::to_string(c.other) + " is saved");
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        WriteBytes("Scores.dat", LittleEndian(1000));
        const int lock = open(kLockFile, O_RDONLY | O_CREAT, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        ChildGame game({c.mine});
        game.WaitsForTheLock();
        SaveAsAnotherGame(c.other);
        flock(lock, LOCK_UN);
        close(lock);
        const Outcome o = game.Finish();
        ASSERT_TRUE(o.finished) << o.err;
        const std::int32_t higher = std::max(c.mine, c.other);
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(higher));
        EXPECT_EQ(o.shown, higher);
        EXPECT_EQ(o.err, "") << "nothing failed";
    }
}

// Two real games, both held at the lock, then let go together.
TEST_F(ScoreFolder, TwoGamesLetGoTogetherKeepTheHigherRecord) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        WriteBytes("Scores.dat", LittleEndian(1000));
        const int lock = open(kLockFile, O_RDONLY | O_CREAT, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        ChildGame high({5400}), low({3900});
        high.WaitsForTheLock();
        low.WaitsForTheLock();
        flock(lock, LOCK_UN);
        close(lock);
        const Outcome h = high.Finish(), l = low.Finish();
        ASSERT_TRUE(h.finished && l.finished) << h.err << l.err;
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(5400));
        EXPECT_EQ(h.shown, 5400);
        EXPECT_EQ(h.err + l.err, "");
        EXPECT_EQ(Names("."), (std::vector<std::string>{"Scores.dat", kLockFile}));
    }
}

// A program that keeps the lock (anyone who may read the lock file can)
// and does nothing with it costs the record after a few seconds, not the
// game, and the game says so without blaming anyone.
TEST_F(ScoreFolder, ALockNeverLetGoOfCostsTheRecordNotTheGame) {
    WriteBytes("Scores.dat", LittleEndian(1000));
    const int lock = open(kLockFile, O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const Outcome o = PlayGame({5400});
    close(lock);
    ASSERT_TRUE(o.finished) << o.err;
    EXPECT_EQ(o.shown, 1000);
    EXPECT_EQ(Contents("Scores.dat"), LittleEndian(1000));
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_NE(o.err.find("could not save the best score to Scores.dat"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("with no save going on"), std::string::npos) << o.err;
}

// ---- a slow disk ----

// Holds the lock as a game saving on a slow disk does: now and then it gets
// a step further and raises the count in the lock file.
class SlowSaver {
public:
    SlowSaver() : fd_(open(kLockFile, O_RDWR | O_CREAT, 0644)) {}
    ~SlowSaver() { LetGo(); }
    bool Holds() { return fd_ >= 0 && flock(fd_, LOCK_EX) == 0; }
    void Step() {
        std::uint8_t count[8] = {};
        if (pread(fd_, count, sizeof count, 0) < 0) return;
        ++count[0];
        if (pwrite(fd_, count, sizeof count, 0) != static_cast<ssize_t>(sizeof count)) ADD_FAILURE() << "no step";
    }
    void LetGo() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// While the holder gets on, the game waits for it, longer than a holder
// that does nothing is waited for, and then saves its record.
TEST_F(ScoreFolder, AGameWaitsForAHolderThatGetsOn) {
    WriteBytes("Scores.dat", LittleEndian(1000));
    SlowSaver other;
    ASSERT_TRUE(other.Holds());
    ChildGame game({5400});
    ASSERT_TRUE(game.WaitsForTheLock());
    // Half as long again as a holder that does nothing is waited for, a
    // step every 0.5 s.
    const int steps = 3 * ScoreFile::kLockStallMs / 2 / 500;
    for (int i = 0; i < steps && game.Running(); ++i) {
        other.Step();
        usleep(500'000);
    }
    EXPECT_TRUE(game.Running()) << "gave up waiting while the holder was getting on";
    other.LetGo();
    const Outcome o = game.Finish();
    ASSERT_TRUE(o.finished) << o.err;
    EXPECT_EQ(Contents("Scores.dat"), LittleEndian(5400));
    EXPECT_EQ(o.shown, 5400);
    EXPECT_EQ(o.err, "");
}

// True once a game has written its record beside the file (it holds the
// lock and syncs); waits a minute at most.
bool ARecordIsBeingWritten() {
    for (int waited = 0; waited < 60000; waited += 5) {
        for (const std::string& name : Names("."))
            if (name.rfind("Scores.dat.", 0) == 0 && name != kLockFile) return true;
        usleep(5000);
    }
    return false;
}

// Each fsync 1.1 s slower: the lower game saves first, which takes it over
// two seconds; the higher game waits for it and then saves its own.
TEST_F(ScoreFolder, OnASlowDiskTheHigherOfTwoGamesSavingOneAfterTheOtherIsKept) {
    WriteBytes("Scores.dat", LittleEndian(1000));
    ChildGame low({3900, false, 022, 0, 1100});
    ASSERT_TRUE(ARecordIsBeingWritten());
    ChildGame high({4700, false, 022, 0, 1100});
    const Outcome h = high.Finish(), l = low.Finish();
    ASSERT_TRUE(h.finished && l.finished) << h.err << l.err;
    EXPECT_EQ(Contents("Scores.dat"), LittleEndian(4700));
    EXPECT_EQ(h.shown, 4700);
    EXPECT_GE(l.shown, 3900);
    EXPECT_EQ(h.err + l.err, "") << "nothing failed";
    EXPECT_EQ(Names("."), (std::vector<std::string>{"Scores.dat", kLockFile}));
}

// Twenty games on a slow disk (each fsync 0.6 s slower) let go at the lock
// together, round after round: the highest record is always kept, every
// game shows at least its own score and at most the highest, nothing is
// reported as failed and nothing is left beside the file.
TEST_F(ScoreFolder, OnASlowDiskTwentyGamesAtOnceKeepTheHighestRecord) {
    Random rng;
    rng.Seed(24);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        WriteBytes("Scores.dat", LittleEndian(1000));
        const int lock = open(kLockFile, O_RDONLY | O_CREAT, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        std::vector<std::int32_t> scores;
        std::vector<std::unique_ptr<ChildGame>> games;
        for (int i = 0; i < 20; ++i) {
            scores.push_back(2000 + 10 * i + rng.Int(0, 9));
            games.push_back(std::make_unique<ChildGame>(Player{scores.back(), false, 022, 0, 600}));
        }
        for (auto& g : games) ASSERT_TRUE(g->WaitsForTheLock());
        flock(lock, LOCK_UN);
        close(lock);
        const std::int32_t highest = *std::max_element(scores.begin(), scores.end());
        std::string errors;
        for (std::size_t i = 0; i < games.size(); ++i) {
            const Outcome o = games[i]->Finish();
            ASSERT_TRUE(o.finished) << o.err;
            EXPECT_GE(o.shown, scores[i]);
            EXPECT_LE(o.shown, highest);
            errors += o.err;
        }
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(highest));
        EXPECT_EQ(errors, "");
        EXPECT_EQ(Names("."), (std::vector<std::string>{"Scores.dat", kLockFile}));
    }
}

// ---- the sweep of leftovers ----

// A game killed between writing its record and renaming it leaves a file
// under the game's temporary name, which the next save clears. Files of the
// player's own beside the record are never taken for one, whatever their
// name; nor is a link, a folder or a longer file under the game's own name.
TEST_F(ScoreFolder, TheSweepOfLeftoversTakesNothingOfThePlayers) {
    WriteBytes("Scores.dat", LittleEndian(1000));
    const std::string ours = "Scores.dat.zavok-new.k3Jq9ZpX0aLm";
    WriteBytes(ours, LittleEndian(5000));
    const std::vector<std::string> players = {
        "Scores.dat.202501011200",  // a backup, dated
        "Scores.dat.backup123456", "Scores.dat.bak", "Scores.dat.tmp", "Scores.dat.zavok-new.longer123456",
        "Scores.dat.zavok-new.ABCDEFGHIJKL",  // the game's name, but longer than a score
    };
    for (const std::string& name : players) WriteBytes(name, {'m', 'i', 'n', 'e', ' ', 'a', 'l', 'l'});
    fs::create_symlink("Scores.dat", "Scores.dat.zavok-new.aLinkToTheRec");
    fs::create_directory("Scores.dat.zavok-new.AFolder12345");
    const Outcome o = PlayGame({5400});
    ASSERT_TRUE(o.finished) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(Contents("Scores.dat"), LittleEndian(5400));
    EXPECT_FALSE(fs::exists(ours)) << "the game's own leftover is cleared";
    for (const std::string& name : players) EXPECT_EQ(Contents(name), (Bytes{'m', 'i', 'n', 'e', ' ', 'a', 'l', 'l'})) << name;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("Scores.dat.zavok-new.aLinkToTheRec")));
    EXPECT_TRUE(fs::is_directory("Scores.dat.zavok-new.AFolder12345"));
}

// ---- a folder shared by two players ----

struct Turn {
    uid_t player;
    mode_t umask;
    std::int32_t score;
    std::int32_t shown;
    const char* says;  // on stderr; nullptr: nothing
};

// Two players, each in their own process as their own user: a folder of
// their group with the set-group-ID bit (or a player's own folder), turns
// played one after the other. In the shared folder the record and its lock
// are the group's whatever either umask; a player's own umask never locks
// the player out; a record its owner made read-only stays as it is.
TEST_F(ScoreFolder, AFolderSharedByTwoPlayersKeepsEitherPlayersRecord) {
    struct Case {
        const char* what;
        bool shared;  // the group's folder, 02770; else player A's own, 0755
        std::function<void()> before;  // what lies in the folder at first
        std::vector<Turn> turns;
        std::int32_t kept;
        mode_t recordMode;  // 0: not checked
    } cases[] = {
        {"umask 022", true, nullptr,
         {{kPlayerA, 022, 3000, 3000, nullptr}, {kPlayerB, 022, 5000, 5000, nullptr},
          {kPlayerA, 022, 7000, 7000, nullptr}},
         7000, 0664},
        {"umask 077", true, nullptr,
         {{kPlayerA, 077, 3000, 3000, nullptr}, {kPlayerB, 077, 5000, 5000, nullptr},
          {kPlayerA, 077, 7000, 7000, nullptr}},
         7000, 0660},
        {"umask 0222", true, nullptr,
         {{kPlayerA, 0222, 1000, 1000, nullptr}, {kPlayerA, 0222, 2000, 2000, nullptr},
          {kPlayerB, 0222, 3000, 3000, nullptr}},
         3000, 0664},
        {"umask 0222 in the player's own folder", false, nullptr,
         {{kPlayerA, 0222, 1000, 1000, nullptr}, {kPlayerA, 0222, 2000, 2000, nullptr}}, 2000, 0644},
        {"a record made before, 0644", true, [] {
             WriteBytes("Scores.dat", LittleEndian(3000));
             ASSERT_EQ(chown("Scores.dat", kPlayerA, kPlayersGroup), 0);
             ASSERT_EQ(chmod("Scores.dat", 0644), 0);
         },
         {{kPlayerB, 022, 5000, 5000, nullptr}}, 5000, 0664},
        {"a record its owner made read-only", true, [] {
             WriteBytes("Scores.dat", LittleEndian(3000));
             ASSERT_EQ(chown("Scores.dat", kPlayerA, kPlayersGroup), 0);
             ASSERT_EQ(chmod("Scores.dat", 0444), 0);
         },
         {{kPlayerB, 022, 5000, 3000, "it is read-only"}, {kPlayerA, 022, 6000, 3000, "it is read-only"}}, 3000,
         0444},
    };
    if (getuid() != 0)
        GTEST_SKIP() << "two players are needed, and only root can play as two different users; this test runs as user "
                     << getuid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        ASSERT_EQ(chown(".", c.shared ? 0 : kPlayerA, c.shared ? kPlayersGroup : kPlayerA), 0);
        ASSERT_EQ(chmod(".", c.shared ? 02770 : 0755), 0);
        if (c.before) c.before();
        for (const Turn& t : c.turns) {
            SCOPED_TRACE(std::to_string(t.player) + " plays " + std::to_string(t.score));
            const Outcome o = PlayGame({t.score, false, t.umask, t.player});
            if (!o.skipped.empty()) GTEST_SKIP() << "two players are needed: " << o.skipped;
            ASSERT_TRUE(o.finished) << o.err;
            EXPECT_EQ(o.shown, t.shown);
            if (t.says) {
                EXPECT_EQ(Lines(o.err), 1) << o.err;
                EXPECT_NE(o.err.find(t.says), std::string::npos) << o.err;
            } else {
                EXPECT_EQ(o.err, "");
            }
        }
        EXPECT_EQ(Contents("Scores.dat"), LittleEndian(c.kept));
        struct stat st {};
        ASSERT_EQ(stat("Scores.dat", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.recordMode);
        if (c.shared) {
            EXPECT_EQ(st.st_gid, kPlayersGroup);
            ASSERT_EQ(stat(kLockFile, &st), 0);
            EXPECT_EQ(st.st_mode & 0660, 0660u) << "the lock is the group's";
        }
        EXPECT_EQ(Names("."), (std::vector<std::string>{"Scores.dat", kLockFile}));
    }
}

}  // namespace
}  // namespace zavok
