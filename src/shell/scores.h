// The bytes of the best-score file read as a score: a signed 32-bit
// little-endian integer; a short file lacks its high-order bytes (an empty
// one is 0) and bytes past the fourth are ignored.
#pragma once
#include <cstdint>
#include <span>

namespace zavok {

std::int32_t ParseBestScore(std::span<const std::uint8_t> bytes);

}  // namespace zavok
