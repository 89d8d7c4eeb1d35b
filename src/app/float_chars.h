// Floats to text and back, as std::to_chars and std::from_chars do them, also
// where the standard library lacks the floating-point forms (the browser
// build's libc++ has only the integer ones). Replay files and dumps write
// floats this way, so the shortest text that reads back the same value.
#pragma once
#include <charconv>

namespace zavok {

// Our own versions, built from snprintf and strtof (correctly rounded in the
// C libraries we build with); the same results as the standard's, which
// tests/float_chars_test.cpp checks on the desktop.
std::to_chars_result ShortestFloatChars(char* first, char* last, float v);
std::from_chars_result ParseFloatChars(const char* first, const char* last, float& v);

inline std::to_chars_result FloatToChars(char* first, char* last, float v) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, v);
#else
    return ShortestFloatChars(first, last, v);
#endif
}

inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& v) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, v);
#else
    return ParseFloatChars(first, last, v);
#endif
}

}  // namespace zavok
