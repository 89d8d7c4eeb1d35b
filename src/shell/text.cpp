// Bitmap-font text, the head-up display and the scanline overlay.
#include <array>
#include <cstdio>
#include <string>

#include "shell/game.h"

namespace zavok {

void Game::DrawBitmapText(const std::string& text, int x, int y, int step) {
    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        pf.SetScale(0.5f, 0.5f);
        // Characters without a cell (below the space or past "[") leave a gap.
        if (assets.font && c >= 32 && c - 32 < assets.font->frames)
            pf.DrawImage(*assets.font, c - 32, static_cast<float>(x), static_cast<float>(y));
        pf.SetScale(1.0f, 1.0f);
        x += step;
    }
}

namespace {

// Every other row of the screen, from the top.
constexpr std::array<Line, 120> kScanlines = [] {
    std::array<Line, 120> lines{};
    for (int i = 0; i <= 119; ++i)
        lines[static_cast<std::size_t>(i)] = {0.0f, static_cast<float>(2 * i), 320.0f, static_cast<float>(2 * i)};
    return lines;
}();

}  // namespace

void Game::DrawScanlines(float alpha) {
    pf.SetBlend(Blend::Alpha);
    pf.SetAlpha(alpha);
    pf.SetColour(0, 0, 0);
    pf.DrawLines(kScanlines);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);
}

void Game::DrawHud() {
    if (run.levelFrame >= Level().bossFrom) {
        // Five steps, one for each fifth of the energy the boss starts with;
        // energy out of that range leaves the step as it was.
        const std::int32_t e = boss.energy;
        const std::int32_t fifth = Level().bossEnergy / 5;
        for (std::int32_t step = 1; step <= 5; ++step)
            if (e > (step - 1) * fifth && e <= step * fifth) boss.gaugeStep = step;
        if (e == 0) boss.gaugeStep = 0;
        pf.SetColour(0, 0, 255);
        const float width = boss.gaugeStep == 0 ? 1.0f : static_cast<float>(20 * boss.gaugeStep);
        pf.FillRect(80.0f, 5.0f, width, 10.0f);
        pf.SetColour(255, 255, 255);
    }

    // One dragon per life, each 8 pixels right of the last; more than four
    // lives show four dragons and the count beside them.
    const int icons = run.lives >= 4 ? 4 : (run.lives > 0 ? run.lives : 0);
    for (int i = 0; i < icons; ++i) pf.DrawImage(*assets.dragonStrip, 0, static_cast<float>(8 * i), 0.0f);
    if (run.lives > 4) {
        char count[16];
        std::snprintf(count, sizeof count, "x%d", run.lives);
        pf.DrawText(count, 50.0f, 4.0f);
    }

    pf.SetBlend(Blend::Alpha);
    pf.SetAlpha(0.9f);
    pf.SetColour(255, 100, 50);
    const std::int64_t shown = run.score < 0 ? -static_cast<std::int64_t>(run.score) : run.score;
    DrawBitmapText(std::to_string(shown), 220, 0, 16);
    pf.SetAlpha(1.0f);

    DrawScanlines(0.1f);
}

}  // namespace zavok
