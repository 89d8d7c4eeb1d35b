// A cubic Bezier path across the screen.
#pragma once
#include <cstdint>

namespace zavok {

struct Point {
    std::int32_t x = 0, y = 0;
};

// The points in the order of the curve: it starts at `start`, leans toward
// the two control points and ends at `end`.
struct Path {
    Point start, ctrl1, ctrl2, end;
};

}  // namespace zavok
