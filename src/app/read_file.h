// Reading a whole file that the user names: a script, a replay.
#pragma once
#include <cstddef>
#include <string>

namespace zavok {

// More than any input script could need: refused before it fills the memory.
constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

// The whole of the file `name` ("-": standard input), at most `limit` bytes.
// A regular file larger than that is refused from its size, before a byte
// is read; a folder or a device (/dev/zero, /dev/urandom) is refused at
// once; a FIFO that nothing writes to reads as empty instead of waiting for
// a writer. False with why, as the end of "cannot read ... 'NAME': ": "it
// does not exist", "permission denied", "it is a folder"...
bool ReadWholeFile(const std::string& name, std::size_t limit, std::string& out, std::string& why);

// A number of bytes for a message: "16 MiB", "300 KiB", "12 bytes".
std::string ByteCount(std::size_t n);

}  // namespace zavok
