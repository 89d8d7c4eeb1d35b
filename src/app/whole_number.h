// Whole numbers as the user writes them, in options and in scripts.
#pragma once
#include <charconv>
#include <string_view>

namespace zavok {

// Reads a whole decimal number that fits T, nothing before or after it.
template <typename T>
bool WholeNumber(std::string_view s, T& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace zavok
