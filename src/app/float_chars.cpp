#include "app/float_chars.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace zavok {

namespace {

// A positive decimal: significant digits, and the power of ten of the first.
struct Decimal {
    char digits[12] = {};
    int count = 0;
    int exponent = 0;
};

// From snprintf's "%.*e" of a positive value: "d.ddde+XX" or "de-XX".
Decimal FromScientific(const char* s) {
    Decimal d;
    for (; *s != 'e'; ++s)
        if (*s != '.') d.digits[d.count++] = *s;
    d.exponent = std::atoi(s + 1);
    return d;
}

bool ReadsBack(const Decimal& d, float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*se%d", d.count, d.digits, d.exponent - (d.count - 1));
    return std::strtof(text, nullptr) == v;
}

// One more unit in the last digit.
Decimal Up(Decimal d) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits[0] = '1';
        ++d.exponent;
    }
    return d;
}

Decimal WithoutTrailingZeros(Decimal d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// The fewest digits that read back as v (positive, finite); of several such,
// the nearest to v. snprintf rounds v to each length correctly; only at a
// power of two, where the values just below are twice as close as those
// above, can the nearest fail while the next one up reads back.
Decimal Shortest(float v) {
    char text[32];
    Decimal d;
    for (int p = 1; p <= 9; ++p) {
        std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(v));
        d = FromScientific(text);
        if (ReadsBack(d, v)) return WithoutTrailingZeros(d);
        const Decimal up = Up(d);
        if (ReadsBack(up, v)) return WithoutTrailingZeros(up);
    }
    return WithoutTrailingZeros(d);  // nine digits always read back
}

// Scientific as printf writes it ("1.5e-07"), or fixed ("0.15", "1500"):
// whichever is shorter, fixed when they tie. A whole number in fixed form
// shows all its digits exactly: no longer than zeros after the shortest
// digits, and nearer to the value.
std::string Format(const Decimal& d, float v) {
    const std::string digits(d.digits, static_cast<std::size_t>(d.count));
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    const std::string scientific = digits.substr(0, 1) + (d.count > 1 ? "." + digits.substr(1) : "") + exponent;
    std::string fixed;
    if (d.exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
    } else if (d.count <= d.exponent + 1) {
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(v));
        fixed = whole;
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(d.exponent + 1));
    }
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::to_chars_result Put(char* first, char* last, const std::string& s) {
    if (static_cast<std::size_t>(last - first) < s.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, s.data(), s.size());
    return {first + s.size(), std::errc()};
}

// How much of [p, last) is a decimal number: [-] digits [. digits] [e [+-] digits],
// with at least one digit before the exponent; 0 when none. `nonzero` tells
// whether any significant digit is not 0.
std::size_t DecimalLength(const char* first, const char* last, bool& nonzero) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    std::size_t digits = 0;
    nonzero = false;
    auto run = [&] {
        for (; p != last && *p >= '0' && *p <= '9'; ++p, ++digits) nonzero = nonzero || *p != '0';
    };
    run();
    if (p != last && *p == '.') {
        ++p;
        run();
    }
    if (digits == 0) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* const digitsStart = q;
        while (q != last && *q >= '0' && *q <= '9') ++q;
        if (q != digitsStart) p = q;
    }
    return static_cast<std::size_t>(p - first);
}

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word != '\0'; ++p, ++word)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

// inf, infinity or nan (with an optional "(chars)"), after an optional '-'.
std::size_t SpecialLength(const char* first, const char* last) {
    const char* p = first != last && *first == '-' ? first + 1 : first;
    if (StartsWithNoCase(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (StartsWithNoCase(p, last, "inf")) return static_cast<std::size_t>(p + 3 - first);
    if (!StartsWithNoCase(p, last, "nan")) return 0;
    p += 3;
    if (p != last && *p == '(') {
        const char* q = p + 1;
        while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
        if (q != last && *q == ')') p = q + 1;
    }
    return static_cast<std::size_t>(p - first);
}

}  // namespace

std::to_chars_result ShortestFloatChars(char* first, char* last, float v) {
    const std::string sign = std::signbit(v) ? "-" : "";
    if (std::isnan(v)) return Put(first, last, sign + "nan");
    if (std::isinf(v)) return Put(first, last, sign + "inf");
    if (v == 0.0f) return Put(first, last, sign + "0");
    return Put(first, last, sign + Format(Shortest(std::fabs(v)), std::fabs(v)));
}

std::from_chars_result ParseFloatChars(const char* first, const char* last, float& v) {
    bool nonzero = false;
    std::size_t n = DecimalLength(first, last, nonzero);
    const bool special = n == 0;
    if (special) n = SpecialLength(first, last);
    if (n == 0) return {first, std::errc::invalid_argument};
    const std::string text(first, n);
    const float r = std::strtof(text.c_str(), nullptr);
    // Out of range, as the standard's: too large for a float, or so small
    // that nothing but zero is left of it. The value is then kept.
    if (!special && (std::isinf(r) || (r == 0.0f && nonzero))) return {first + n, std::errc::result_out_of_range};
    v = r;
    return {first + n, std::errc()};
}

}  // namespace zavok
