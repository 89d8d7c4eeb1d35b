// Reading a whole file that the user names: a script, a replay.
#pragma once
#include <cstddef>
#include <string>

namespace zavok {

// More than any game could need: refused before it fills the memory.
constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

// The whole of the file `name` ("-": standard input). False with the reason
// as the start of a sentence that names the file: "cannot read", or
// "refusing more than 256 MB of".
bool ReadWholeFile(const std::string& name, std::string& out, std::string& why);

}  // namespace zavok
