/*
 * Shared groundwork for drawing scenes: recipe values read from text, pixel writing, and
 * repeatable noise. Params must be loaded before it is asked for values, because a missing one
 * ends the program rather than falling back to a default. PutWrapped and BlitScaled write through
 * Put, which does the clipping, and the noise depends only on its inputs and seed.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scenes.h"

namespace scenes {

bool Params::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key)) continue;
        std::vector<double> v;
        double d;
        while (ls >> d) v.push_back(d);
        // A repeated key replaces the earlier list. Reading stops at the first word that isn't a
        // number, and a key without numbers stores an empty list, which passes List but fails in
        // Num.
        values_[key] = v;
    }
    return true;
}

const std::vector<double>& Params::List(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        std::fprintf(stderr, "gen-scenes: recipe value '%s' missing\n", key.c_str());
        std::exit(1);
    }
    return it->second;
}

double Params::Num(const std::string& key, std::size_t i) const {
    const auto& v = List(key);
    if (i >= v.size()) {
        std::fprintf(stderr, "gen-scenes: recipe value '%s' has no element %zu\n", key.c_str(), i);
        std::exit(1);
    }
    return v[i];
}

int Params::Int(const std::string& key, std::size_t i) const { return static_cast<int>(std::lround(Num(key, i))); }

Rgb Params::Colour(const std::string& key) const { return Rgb{Int(key, 0), Int(key, 1), Int(key, 2)}; }

// Cuts off any fraction, unlike Int, and passes through a double, so whole seeds are exact only up
// to 2^53. Seeds must not be negative.
std::uint64_t Params::Seed(const std::string& key) const { return static_cast<std::uint64_t>(Num(key)); }

void Put(gen::Image& img, int x, int y, Rgb c, int a) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
    std::uint8_t* p = img.At(x, y);
    // Channels must already be 0..255: the cast keeps the low eight bits, so 256 would become 0.
    p[0] = static_cast<std::uint8_t>(c.r);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.b);
    p[3] = static_cast<std::uint8_t>(a);
}

// The second modulo handles negative x: -1 on a width of 320 lands on 319. Only x wraps; y is
// still clipped.
void PutWrapped(gen::Image& img, int x, int y, Rgb c, int a) { Put(img, ((x % img.w) + img.w) % img.w, y, c, a); }

Rgb Lerp(Rgb a, Rgb b, double t) {
    // t isn't clamped, so values outside 0..1 run past the end colours.
    auto l = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
    return Rgb{l(a.r, b.r), l(a.g, b.g), l(a.b, b.b)};
}

int Bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Holds each threshold 0..15 once; the mask repeats the tile every four pixels, for negative
    // coordinates too.
    return m[y & 3][x & 3];
}

void BlitScaled(gen::Image& dst, const gen::Image& src, int sx, int sy, int sw, int sh, int dx, int dy, int scale) {
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const std::uint8_t* s = src.At(sx + x, sy + y);
            if (s[3] < 128) continue;
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) Put(dst, dx + x * scale + i, dy + y * scale + j, Rgb{s[0], s[1], s[2]});
        }
}

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    // Multiplying carries bits only upwards, so these shifts bring the high bits back down.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double HashUnit(int x, int y, std::uint32_t seed) {
    // Keeps the top 24 bits and divides by 2^24, so the result stays below 1.
    return static_cast<double>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) >> 8) /
           16777216.0;
}

PeriodicNoise::PeriodicNoise(int period, std::uint64_t seed) {
    gen::Rng rng(seed);
    v_.resize(static_cast<std::size_t>(period));
    for (auto& v : v_) v = rng.Unit();
}

double PeriodicNoise::At(double t) const {
    const int n = static_cast<int>(v_.size());
    double f = std::floor(t);
    int i = static_cast<int>(f);
    double u = t - f;
    // The cosine ease is flat at both ends, so the curve has no corners at the stored values.
    double s = (1.0 - std::cos(u * 3.14159265358979323846)) * 0.5;
    double a = v_[static_cast<std::size_t>(((i % n) + n) % n)];
    // The neighbour wraps too: with period 8, t = 7.5 lies halfway between v_[7] and v_[0], which
    // closes the loop without a seam.
    double b = v_[static_cast<std::size_t>((((i + 1) % n) + n) % n)];
    return a + (b - a) * s;
}

}  // namespace scenes
