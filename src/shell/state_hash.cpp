#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "shell/game.h"

namespace zavok {

namespace {

constexpr std::size_t kPlaces = 54;

// The bytes of each hashed field, gathered at its place in the hash.
class Places {
public:
    explicit Places(int layout) : layout_(layout) {}

    template <typename T>
    void Put(int at, const T& v) {
        std::string& out = bytes_[static_cast<std::size_t>(HashPlace(at))];
        Append(out, v);
    }
    template <typename T>
    void Put(int at, const ObjectList<T>& list) {
        std::string& out = bytes_[static_cast<std::size_t>(HashPlace(at))];
        Append(out, list.Size());
        list.ForEach([&](const T& entry) { AppendEntry(out, entry); });
    }
    const std::string& At(std::size_t i) const { return bytes_[i]; }

private:
    template <typename T>
    static void Append(std::string& out, const T& v) {
        if constexpr (std::is_same_v<T, std::size_t>) {
            // The lists' lengths count as 64 bits everywhere: the browser's
            // build is a 32-bit machine, and must hash as the desktop does.
            const std::uint64_t wide = v;
            Raw(out, wide);
        } else if constexpr (std::is_enum_v<T>) {
            Raw(out, static_cast<int>(v));
        } else if constexpr (std::is_same_v<T, ShotColour>) {
            Raw(out, v.g);  // red and blue never change
        } else {
            Raw(out, v);
        }
    }
    template <typename T>
    static void Raw(std::string& out, const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // An entry's fields, in their own order of the hash.
    template <typename T>
    void AppendEntry(std::string& out, const T& entry) const {
        std::array<std::string, 16> fields;
        T::Fields([&](const char*, auto member, unsigned, int at) {
            if (HashedIn(at, layout_)) Append(fields[static_cast<std::size_t>(HashPlace(at))], entry.*member);
        });
        for (const std::string& f : fields) out += f;
    }

    int layout_;
    std::array<std::string, kPlaces> bytes_;
};

std::uint64_t Fnv1a(const Places& places) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < kPlaces; ++i)
        for (const char c : places.At(i)) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

}  // namespace

std::uint64_t Game::StateHash(int layout) const {
    Places places(layout);
    VisitOwners([&](const char*, const auto& owner) {
        using Owner = std::decay_t<decltype(owner)>;
        Owner::Fields([&](const char*, auto member, unsigned, int at) {
            if (HashedIn(at, layout)) places.Put(at, owner.*member);
        });
    });
    places.Put(kRandomHashAt, rng.State());
    return Fnv1a(places);
}

}  // namespace zavok
