/*
 * Measures how far apart two colours look, starting from 8-bit sRGB values. Linear undoes the
 * screen's encoding for both paths: ToLab goes on through LabF to CIELAB for the difference
 * formula, while Luminance weighs the linear channels for the contrast ratio. ContrastRatio takes
 * luminances rather than colours, so a caller can average them over many pixels first.
 */
#include "review/colour.h"

#include <algorithm>
#include <cmath>

namespace review {

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }

double Linear(double v) {
    v = std::clamp(v / 255.0, 0.0, 1.0);
    // 128 becomes 0.502 and then about 0.216, far below half the light of white.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
    constexpr double d = 6.0 / 29.0;
    // The straight branch meets the cube root at the join and gives 4/29 at zero, so black leaves
    // ToLab with l = 0.
    return t > d * d * d ? std::cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
}

// Hue of (a, b) in degrees, 0..360; 0 for a grey.
double HueOf(double a, double b) {
    if (a == 0.0 && b == 0.0) return 0.0;
    double h = Deg(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

Lab ToLab(Rgb c) {
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE2000(Lab x, Lab y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * x.a, a2 = (1.0 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    const double hp1 = HueOf(a1, x.b), hp2 = HueOf(a2, y.b);
    // HueOf gives 0 for a grey, so the sum in hMean is then already the other colour's hue and
    // must not be halved.
    const bool grey = cp1 * cp2 == 0.0;
    // Goes the short way round the circle: from hue 350 to hue 10 is +20, not -340.
    double dh = hp2 - hp1;
    if (grey) dh = 0.0;
    else if (dh > 180.0) dh -= 360.0;
    else if (dh < -180.0) dh += 360.0;
    const double dL = y.l - x.l, dC = cp2 - cp1;
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(Rad(dh / 2.0));
    const double lMean = (x.l + y.l) / 2.0, cMean = (cp1 + cp2) / 2.0;
    double hMean = hp1 + hp2;
    if (!grey) {
        // Hues 350 and 20 lie more than 180 apart, so their mean is (370 - 360) / 2 = 5, not 185.
        if (std::fabs(hp1 - hp2) <= 180.0) hMean /= 2.0;
        else hMean = hMean < 360.0 ? (hMean + 360.0) / 2.0 : (hMean - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(Rad(hMean - 30.0)) + 0.24 * std::cos(Rad(2.0 * hMean)) +
                     0.32 * std::cos(Rad(3.0 * hMean + 6.0)) - 0.20 * std::cos(Rad(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double c7 = std::pow(cMean, 7.0);
    const double rc = 2.0 * std::sqrt(c7 / (c7 + std::pow(25.0, 7.0)));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cMean;
    const double sh = 1.0 + 0.015 * cMean * t;
    // Matters mainly near hue 275, where dTheta peaks at 30, and fades out for weak chroma through
    // rc.
    const double rt = -std::sin(Rad(2.0 * dTheta)) * rc;
    const double tl = dL / sl, tc = dC / sc, th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

double DeltaE(Rgb x, Rgb y) { return DeltaE2000(ToLab(x), ToLab(y)); }

double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double ContrastRatio(double lumA, double lumB) {
    const double hi = std::max(lumA, lumB), lo = std::min(lumA, lumB);
    return (hi + 0.05) / (lo + 0.05);
}

double Hue(Lab c) { return HueOf(c.a, c.b); }
double Chroma(Lab c) { return std::hypot(c.a, c.b); }

}  // namespace review
