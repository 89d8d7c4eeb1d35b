#include "app/read_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zavok {

namespace {

// Why a file could not be opened or read, from the system's error.
std::string Why(int error) {
    switch (error) {
        case ENOENT: return "it does not exist";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return "it is a folder";
        case ENOTDIR: return "a part of its path is not a folder";
        case ELOOP: return "it is a link that leads round in a circle";
        case ENXIO: return "it is a socket or a device that is not there";
        default: return std::strerror(error);
    }
}

std::string TooLarge(std::size_t limit) { return "it is larger than " + ByteCount(limit) + ", more than it may be"; }

// What kind of file the descriptor is, when it is one not read here; empty
// for a regular file, a FIFO or a pipe.
std::string Unreadable(int fd, bool stdIn, std::size_t limit) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Why(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    // Standard input may be a terminal; a device named as a file is
    // endless (/dev/zero) or not a file at all.
    if (!stdIn && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)))
        return "it is a device, not a file";
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > limit) return TooLarge(limit);
    return {};
}

// Reads `fd` to its end, at most `limit` bytes. A descriptor opened without
// blocking waits here for its data, once something writes to it.
bool ReadAll(int fd, std::size_t limit, std::string& out, std::string& why) {
    char buf[1 << 15];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            if (out.size() + static_cast<std::size_t>(n) > limit) {
                why = TooLarge(limit);
                return false;
            }
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
        }
        why = Why(errno);
        return false;
    }
}

}  // namespace

std::string ByteCount(std::size_t n) {
    if (n >= (std::size_t{1} << 20) && n % (std::size_t{1} << 20) == 0) return std::to_string(n >> 20) + " MiB";
    if (n >= 1024 && n % 1024 == 0) return std::to_string(n >> 10) + " KiB";
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

bool ReadWholeFile(const std::string& name, std::size_t limit, std::string& out, std::string& why) {
    out.clear();
    const bool stdIn = name == "-";
    // Without blocking: opening a FIFO would otherwise wait for a writer.
    const int fd = stdIn ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = Why(errno);
        return false;
    }
    why = Unreadable(fd, stdIn, limit);
    bool ok = why.empty() && ReadAll(fd, limit, out, why);
    if (!stdIn) close(fd);
    if (!ok) out.clear();
    return ok;
}

}  // namespace zavok
