/*
 * Records drawing calls and sound starts and stops in lists instead of showing or playing them.
 * Each drawing call returns early when recordDraws is off, while sounds are noted either way. Time
 * comes from the count of flips, so a run sees the same clock however fast it goes.
 */
#include "platform/headless/headless.h"

namespace zavok {

bool HeadlessPlatform::OpenDisplay(int, int, int) {
    ResetDrawState();
    displayOpen_ = true;
    return true;
}

void HeadlessPlatform::DrawImage(const Picture& p, int frame, float x, float y) {
    if (!recordDraws) return;
    DrawOp& op = Record(DrawOp::Image);
    op.picture = &p;
    op.frame = frame;
    op.x = x;
    op.y = y;
}

void HeadlessPlatform::FillRect(float x, float y, float w, float h) {
    if (!recordDraws) return;
    DrawOp& op = Record(DrawOp::Rect);
    op.x = x;
    op.y = y;
    op.x2 = w;
    op.y2 = h;
}

void HeadlessPlatform::DrawLine(float x1, float y1, float x2, float y2) {
    if (!recordDraws) return;
    DrawOp& op = Record(DrawOp::Line);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
}

void HeadlessPlatform::DrawText(std::string_view text, float x, float y) {
    if (!recordDraws) return;
    DrawOp& op = Record(DrawOp::Text);
    op.text = std::string(text);
    op.x = x;
    op.y = y;
}

// The count goes up even when drawings are not recorded, because Millis depends on it.
void HeadlessPlatform::Flip() {
    if (recordDraws) Record(DrawOp::Flip);
    ++flips;
}

// Multiplying before dividing keeps the rounding from adding up: flips 1, 2 and 3 give 16, 33 and
// 50 ms, not 16, 32 and 48.
std::uint32_t HeadlessPlatform::Millis() {
    return static_cast<std::uint32_t>(clockStart_ + flips * 1000 / 60 + extraMs_);
}

PlaybackId HeadlessPlatform::StartPlayback(SoundId id) {
    started.push_back(SoundName(id));
    // Only looping sounds are kept as playing: effects end by themselves.
    if (sounds_[static_cast<std::size_t>(id)].looping) playing_[nextPlayback_] = id;
    // Effects use up a number too, so EndPlayback finds nothing for them and records no stop.
    return nextPlayback_++;
}

void HeadlessPlatform::EndPlayback(PlaybackId playback) {
    auto it = playing_.find(playback);
    if (it == playing_.end()) return;
    stopped.push_back(SoundName(it->second));
    playing_.erase(it);
}

std::vector<std::string> HeadlessPlatform::Playing() const {
    std::vector<std::string> names;
    for (const auto& [pb, id] : playing_) names.push_back(SoundName(id));
    return names;
}

}  // namespace zavok
