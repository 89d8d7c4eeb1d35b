// Where the 320 x 240 picture goes in a window of any size: scaled by the
// largest whole factor that fits, centred, the rest left black. Free of SDL so
// that it can be checked with made-up sizes.
#pragma once
#include <algorithm>

namespace zavok {

struct Letterbox {
    int scale = 0;  // whole factor; 0 when even 1x does not fit
    int x = 0, y = 0, w = 0, h = 0;
};

// The picture's place in an output of outW x outH pixels. An output smaller
// than the picture still shows all of it, shrunk to fit (no longer sharp).
constexpr Letterbox FitPicture(int outW, int outH, int picW, int picH) {
    Letterbox b;
    if (outW <= 0 || outH <= 0 || picW <= 0 || picH <= 0) return b;
    b.scale = std::min(outW / picW, outH / picH);
    if (b.scale >= 1) {
        b.w = picW * b.scale;
        b.h = picH * b.scale;
    } else if (outW * picH < outH * picW) {  // narrower than the picture's shape
        b.w = outW;
        b.h = outW * picH / picW;
    } else {
        b.h = outH;
        b.w = outH * picW / picH;
    }
    b.x = (outW - b.w) / 2;
    b.y = (outH - b.h) / 2;
    return b;
}

// The whole factor a window of the picture opens at when `asked` for: the
// one asked for while such a window fits on a desktop of deskW x deskH
// pixels (unknown: 0 x 0, and then taken as it is), otherwise the largest
// that fits, at least 1.
constexpr int FittingScale(int asked, int picW, int picH, int deskW, int deskH) {
    if (asked < 1 || picW <= 0 || picH <= 0 || deskW <= 0 || deskH <= 0) return asked;
    if (picW * asked <= deskW && picH * asked <= deskH) return asked;
    return std::max(1, std::min(deskW / picW, deskH / picH));
}

}  // namespace zavok
