// "Scores.dat" on disk. The folder may be shared with other users and other
// games: nothing here follows a link into another file, waits on a special
// file, reads more than the four bytes of a score, or replaces a record that
// it could not read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/scores.h"

namespace zavok {

namespace {

// A file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Ok() const { return fd_ >= 0; }
    // Closes now: false when the close reports an error (a late write error).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

std::string Because(const std::string& what, int error) { return std::string(what) + " (" + std::strerror(error) + ")"; }

ScoreReading Unreadable(std::string why) { return {ScoreReading::Unreadable, 0, std::move(why)}; }
ScoreSaving Failed(std::string why) { return {true, false, std::move(why)}; }

std::int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// The score file as found in the folder, with its permission bits.
struct Look {
    ScoreReading reading;
    mode_t mode = 0;
};

// At most four bytes of a regular file. A link is followed, but a device,
// a FIFO or a folder is not opened for reading at all, and the open never
// waits (a FIFO put there after the first look opens at once and is refused).
Look LookAt(int dir) {
    Look out;
    struct stat st {};
    if (fstatat(dir, ScoreFile::kFileName, &st, 0) != 0) {
        if (errno != ENOENT) out.reading = Unreadable(Because("cannot look at it", errno));
        return out;  // missing (a link to nothing counts as missing too)
    }
    if (!S_ISREG(st.st_mode)) {
        out.reading = Unreadable("it is not a regular file");
        return out;
    }
    Fd fd(openat(dir, ScoreFile::kFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Ok()) {
        out.reading = errno == ENOENT ? ScoreReading{} : Unreadable(Because("cannot open it", errno));
        return out;
    }
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        out.reading = Unreadable("it is not a regular file");
        return out;
    }
    std::uint8_t bytes[4];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = read(fd.Get(), bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.reading = Unreadable(Because("cannot read it", errno));
            return out;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.reading = {ScoreReading::Found, ParseBestScore({bytes, got}), {}};
    out.mode = st.st_mode & 0777;
    return out;
}

// Twelve letters and digits for a temporary name: from the system's random
// source (the game's own generator is the game's and is not touched), or,
// should that fail, from the process and the clock; O_EXCL makes any name safe.
constexpr std::size_t kSuffixLength = 12;

// Bytes from the system's random source, without waiting for it to fill.
bool SystemRandom(unsigned char* out, std::size_t n) {
#if defined(__EMSCRIPTEN__)
    // The browser's source (crypto.getRandomValues), which never waits;
    // emscripten's C library has getentropy but no getrandom.
    return getentropy(out, n) == 0;
#else
    return getrandom(out, n, GRND_NONBLOCK) == static_cast<ssize_t>(n);
#endif
}

std::string Suffix() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    unsigned char raw[kSuffixLength];
    if (!SystemRandom(raw, sizeof raw)) {
        std::uint64_t x = static_cast<std::uint64_t>(NowMs()) * 1000003u ^ static_cast<std::uint64_t>(getpid()) << 20 ^
                          ++counter;
        for (unsigned char& c : raw) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            c = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string s;
    for (const unsigned char c : raw) s += kChars[c % (sizeof kChars - 1)];
    return s;
}

// A new file beside the score file under a name nobody had: never a link,
// never someone else's file. Mode 0644 less the umask.
int CreateUnique(int dir, std::string& name) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        name = std::string(ScoreFile::kFileName) + "." + Suffix();
        const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Writes the score under a fresh name, then renames it over the score file
// and syncs the folder, so that at every moment the file is the old score
// or the new one, whole. `keepMode`: the old file's permission bits.
ScoreSaving Replace(int dir, std::int32_t score, const mode_t* keepMode) {
    std::string tmp;
    Fd f(CreateUnique(dir, tmp));
    if (!f.Ok()) return Failed(Because("cannot create a file beside it", errno));
    const auto u = static_cast<std::uint32_t>(score);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    if (keepMode) fchmod(f.Get(), *keepMode);  // at worst it stays 0644 less the umask
    bool ok = WriteAll(f.Get(), bytes, sizeof bytes) && fsync(f.Get()) == 0;
    int error = errno;
    if (!f.Close() && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlinkat(dir, tmp.c_str(), 0);
        return Failed(Because("cannot write it", error));
    }
    if (renameat(dir, tmp.c_str(), dir, ScoreFile::kFileName) != 0) {
        const int e = errno;
        unlinkat(dir, tmp.c_str(), 0);
        return Failed(Because("cannot put the new file in its place", e));
    }
    // The rename has happened; a folder that cannot be synced only makes
    // it less sure to outlive a power cut, and nothing more can be done.
    fsync(dir);
    return {false, true, {}};
}

// Removes what a game killed between writing its record and renaming it
// left behind. Only while the lock is held: then no game is writing one.
void RemoveStaleTemporaries(int dir) {
    const int copy = dup(dir);
    DIR* d = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!d) {
        if (copy >= 0) close(copy);
        return;
    }
    const std::string prefix = std::string(ScoreFile::kFileName) + ".";
    std::vector<std::string> stale;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            stale.push_back(name);
    }
    closedir(d);
    for (const std::string& name : stale) unlinkat(dir, name.c_str(), 0);
}

// Waits for the lock, as long as a game needs to save its record and no
// longer: whoever holds it longer is not a game at GAME OVER. 0 when held,
// EWOULDBLOCK after the wait, another error when the folder has no locks.
int Lock(int fd) {
    const std::int64_t deadline = NowMs() + ScoreFile::kLockWaitMs;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        if (NowMs() >= deadline) return EWOULDBLOCK;
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

ScoreFile::ScoreFile(std::string folder) : folder_(folder.empty() ? std::string(".") : std::move(folder)) {}

std::string ScoreFile::Name() const { return folder_ == "." ? std::string(kFileName) : folder_ + "/" + kFileName; }

ScoreReading ScoreFile::Read() {
    Fd dir(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Ok()) return Unreadable(Because("cannot open its folder", errno));
    return LookAt(dir.Get()).reading;
}

ScoreSaving ScoreFile::Offer(std::int32_t score) {
    Fd dir(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Ok()) return Failed(Because("cannot open its folder", errno));
    // The lock file stays: removing it would let two games lock two files.
    Fd lock(openat(dir.Get(), kLockName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!lock.Ok()) return Failed(Because("cannot open the lock file " + std::string(kLockName), errno));
    struct stat st {};
    if (fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Failed("the lock file " + std::string(kLockName) + " is not a regular file");
    const int locked = Lock(lock.Get());
    if (locked == EWOULDBLOCK)
        return Failed("another program has held " + std::string(kLockName) + " for " +
                      std::to_string(kLockWaitMs / 1000) + " s");
    // (A file system without locks: the replacement is still whole.)
    if (locked == 0) RemoveStaleTemporaries(dir.Get());

    // Under the lock: what is there now decides, not what was read before.
    const Look now = LookAt(dir.Get());
    if (now.reading.kind == ScoreReading::Unreadable) return Failed(now.reading.why);
    if (now.reading.kind == ScoreReading::Found) {
        if (now.reading.value >= score) return {};  // another game saved a record at least as high
        if (faccessat(dir.Get(), kFileName, W_OK, AT_EACCESS) != 0)
            return Failed(errno == EACCES || errno == EROFS ? "it is read-only" : Because("cannot write it", errno));
        return Replace(dir.Get(), score, &now.mode);
    }
    return Replace(dir.Get(), score, nullptr);
}

}  // namespace zavok
