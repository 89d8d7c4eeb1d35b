// Files that travel inside the program image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zavok {

struct EmbeddedBlob {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Every file of assets/, sorted by name; made by the build.
extern const EmbeddedBlob kEmbeddedBlobs[];
extern const std::size_t kEmbeddedBlobCount;

// The bytes of a file of assets/ by its name; empty when there is none.
std::span<const std::uint8_t> FindBlob(std::string_view name);

}  // namespace zavok
