#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zavok {

bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text) {
    text.clear();
    struct stat st {};
    // A folder, a device, a FIFO or a socket is not opened at all; the open
    // never waits (a FIFO put there after the look opens at once, and is
    // refused by the second look).
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= maxBytes;
    if (ok) {
        // One byte more than the bound shows a file that grew since.
        text.resize(maxBytes + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ok = ok && got <= maxBytes;
        text.resize(ok ? got : 0);
    }
    close(fd);
    return ok;
}

}  // namespace zavok
