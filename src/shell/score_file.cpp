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
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) close(fd_);
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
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

// A new record is written under "Scores.dat.zavok-new." and twelve letters
// and digits: a name that only the game makes, so that the sweep of what a
// killed game left behind never takes a file of the player's own (a backup
// "Scores.dat.202501011200"). The letters come from the system's random
// source (the game's own generator is the game's and is not touched), or,
// should that fail, from the process and the clock; O_EXCL makes any name safe.
constexpr const char* kTempPrefix = "Scores.dat.zavok-new.";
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

// A folder with the set-group-ID bit is shared by a group of players: its
// files are to be read and written by the whole group.
bool SharedFolder(int dir) {
    struct stat st {};
    return fstat(dir, &st) == 0 && (st.st_mode & S_ISGID) != 0;
}

// The permission bits a file of the game has whatever the umask: the
// player's own reading and writing (a umask of 0222 must not make the
// player's first record read-only to the player), and in a shared folder
// the group's too (a umask of 077 must not lock the others out).
mode_t Needed(bool shared) { return shared ? 0660 : 0600; }

// A new file's bits: as the umask leaves them, with the needed ones put back.
void GrantNeeded(int fd, mode_t needed) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && (st.st_mode & needed) != needed) fchmod(fd, (st.st_mode & 07777) | needed);
}

// A new file beside the score file under a name nobody had: never a link,
// never someone else's file.
int CreateUnique(int dir, std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        name = kTempPrefix + Suffix();
        const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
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

// The lock file, with the count of saving steps that the games holding it
// raise: a game waiting for the lock sees by it that the holder is getting
// on. The count is kept only in a file that is plainly the game's lock (a
// regular file of one name, no longer than the count), and only when the
// file may be written; a game that cannot raise it still locks.
struct LockFile {
    explicit LockFile(int f) : fd(f) {}
    int fd;
    std::uint64_t Count() const {
        std::uint8_t b[8] = {};
        if (pread(fd, b, sizeof b, 0) < 0) return 0;
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
        return v;
    }
    void RaiseCount() const {
        struct stat st {};
        const int access = fcntl(fd, F_GETFL);
        if (access < 0 || (access & O_ACCMODE) != O_RDWR || fstat(fd, &st) != 0 || st.st_nlink != 1 ||
            st.st_size > 8)
            return;
        std::uint64_t v = Count() + 1;
        std::uint8_t b[8];
        for (std::uint8_t& byte : b) {
            byte = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
        if (pwrite(fd, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return;  // the wait is then only shorter
    }
};

// Why a record may not be replaced, or nothing. A record that its owner made
// read-only is left alone; so is one this player may not write, unless the
// folder is shared, where the record is the group's (a record made by
// another player before records were made group-writable).
std::string MayNotReplace(int dir, mode_t mode) {
    if ((mode & S_IWUSR) == 0) return "it is read-only";
    if (faccessat(dir, ScoreFile::kFileName, W_OK, AT_EACCESS) == 0) return {};
    if (errno == EROFS) return "it is on a read-only file system";
    if (errno == EACCES) return SharedFolder(dir) ? std::string() : "it is read-only";
    return Because("cannot write it", errno);
}

// Writes the score under a fresh name, then renames it over the score file
// and syncs the folder, so that at every moment the file is the old score
// or the new one, whole. `keepMode`: the old file's permission bits. The
// lock's count is raised after each step that may take long on a slow disk.
ScoreSaving Replace(int dir, std::int32_t score, const mode_t* keepMode, const LockFile& lock) {
    const bool shared = SharedFolder(dir);
    std::string tmp;
    Fd f(CreateUnique(dir, tmp, shared ? 0664 : 0644));
    if (!f.Ok()) return Failed(Because("cannot create a file beside it", errno));
    const auto u = static_cast<std::uint32_t>(score);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    // At worst it stays as the umask made it.
    if (keepMode) fchmod(f.Get(), *keepMode | Needed(shared));
    else GrantNeeded(f.Get(), Needed(shared));
    bool ok = WriteAll(f.Get(), bytes, sizeof bytes) && fsync(f.Get()) == 0;
    int error = errno;
    lock.RaiseCount();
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
    lock.RaiseCount();
    // The rename has happened; a folder that cannot be synced only makes
    // it less sure to outlive a power cut, and nothing more can be done.
    fsync(dir);
    lock.RaiseCount();
    return {false, true, {}};
}

// A leftover of the game's own: the game's temporary name, a plain file (not
// a link, no other name), and no longer than the 4 bytes of a score.
bool OurLeftover(int dir, const std::string& name) {
    const std::size_t prefix = std::strlen(kTempPrefix);
    if (name.size() != prefix + kSuffixLength || name.compare(0, prefix, kTempPrefix) != 0) return false;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return false;
    struct stat st {};
    return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
           st.st_size <= 4;
}

// Removes what a game killed between writing its record and renaming it
// left behind, and nothing else. Only while the lock is held: then no game
// is writing one.
void RemoveStaleTemporaries(int dir) {
    const int copy = dup(dir);
    DIR* d = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!d) {
        if (copy >= 0) close(copy);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* e = readdir(d))
        if (OurLeftover(dir, e->d_name)) stale.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : stale) unlinkat(dir, name.c_str(), 0);
}

// How the wait for the lock ended.
enum class Locking : std::uint8_t { Held, Stalled, TooLong, NoLocks };

// Waits for the lock. Games ahead in the queue may take long on a slow disk
// (each of them syncs twice), but each raises the count in the lock file as
// it gets on: the wait goes on while the count moves, up to a hard cap, and
// ends when the holder shows no progress for a while (a program that keeps
// the lock, a game that hangs).
Locking Lock(const LockFile& lock) {
    const std::int64_t start = NowMs();
    std::int64_t moved = start;
    std::uint64_t seen = lock.Count();
    for (;;) {
        if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) return Locking::Held;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Locking::NoLocks;
        const std::int64_t now = NowMs();
        if (const std::uint64_t count = lock.Count(); count != seen) {
            seen = count;
            moved = now;
        }
        if (now - moved >= ScoreFile::kLockStallMs) return Locking::Stalled;
        if (now - start >= ScoreFile::kLockCapMs) return Locking::TooLong;
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Opens (or makes) the lock file: never through a link, never a special file.
// Read and write when it may be, to raise the count; else only read, which
// is enough to lock. Empty `why` when open.
Fd OpenLock(int dir, std::string& why) {
    const bool shared = SharedFolder(dir);
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd fd(openat(dir, ScoreFile::kLockName, O_RDWR | kFlags, shared ? 0664 : 0644));
    if (!fd.Ok() && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = Fd(openat(dir, ScoreFile::kLockName, O_RDONLY | kFlags, 0644));
    if (!fd.Ok()) {
        why = Because("cannot open the lock file " + std::string(ScoreFile::kLockName), errno);
        return fd;
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "the lock file " + std::string(ScoreFile::kLockName) + " is not a regular file";
        return Fd(-1);
    }
    // A lock file of ours that the umask (now or in an older game) made
    // too tight for the folder is put right.
    if (st.st_uid == geteuid()) GrantNeeded(fd.Get(), Needed(shared));
    return fd;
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
    std::string why;
    const Fd lockFd = OpenLock(dir.Get(), why);
    if (!lockFd.Ok()) return Failed(why);
    const LockFile lock(lockFd.Get());
    switch (Lock(lock)) {
        case Locking::Stalled:
            return Failed(std::string(kLockName) + " was held for " + std::to_string(kLockStallMs / 1000) +
                          " s with no save going on");
        case Locking::TooLong:
            return Failed("the games saving before it still held " + std::string(kLockName) + " after " +
                          std::to_string(kLockCapMs / 1000) + " s");
        case Locking::Held:
            lock.RaiseCount();
            RemoveStaleTemporaries(dir.Get());
            break;
        case Locking::NoLocks: break;  // a file system without locks: the replacement is still whole
    }

    // Under the lock: what is there now decides, not what was read before.
    const Look now = LookAt(dir.Get());
    if (now.reading.kind == ScoreReading::Unreadable) return Failed(now.reading.why);
    if (now.reading.kind == ScoreReading::Found) {
        if (now.reading.value >= score) return {};  // another game saved a record at least as high
        if (const std::string no = MayNotReplace(dir.Get(), now.mode); !no.empty()) return Failed(no);
        return Replace(dir.Get(), score, &now.mode, lock);
    }
    return Replace(dir.Get(), score, nullptr, lock);
}

}  // namespace zavok
