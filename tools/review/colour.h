// Colour measures for reviewing the art: CIELAB, the CIEDE2000 colour
// difference and the luminance contrast ratio that text guidelines use.
// Colours are 8-bit sRGB as the screen shows them.
#pragma once

namespace review {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..255, fractions allowed (means)
};

struct Lab {
    double l = 0, a = 0, b = 0;
};

// sRGB (D65) to CIELAB (D65 white).
Lab ToLab(Rgb c);
// CIEDE2000 with kL = kC = kH = 1.
double DeltaE2000(Lab x, Lab y);
double DeltaE(Rgb x, Rgb y);
// Relative luminance, 0 (black) to 1 (white).
double Luminance(Rgb c);
// (lighter + 0.05) / (darker + 0.05), from two relative luminances.
double ContrastRatio(double lumA, double lumB);
// CIELCh hue angle in degrees, 0..360.
double Hue(Lab c);
double Chroma(Lab c);

}  // namespace review
