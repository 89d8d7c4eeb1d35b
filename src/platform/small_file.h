// Small files that the player or the desktop keeps beside the game (the
// desktop's folder names, the settings): read whole, never waiting on them.
#pragma once
#include <cstddef>
#include <string>

namespace zavok {

// The whole of a regular file of at most `maxBytes` bytes, read without ever
// waiting on a FIFO or a device. False (and `text` empty) for anything else:
// missing, unreadable, a folder, a special file, or too large.
bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text);

}  // namespace zavok
