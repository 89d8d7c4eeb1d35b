/*
 * Keeps the parts of the platform that every backend shares: registered files, loaded pictures and
 * sounds, and the input gathered between frames. Loading looks a name up among the registered
 * files, stores the result, then hands it to the backend's virtual method. Input events pile up in
 * input_ until TakeInput passes them on.
 */
#include "platform/platform.h"

#include <cmath>

#include "platform/embedded.h"
#include "platform/random.h"

namespace zavok {

float Random::PrevFloat(float b) { return std::nextafter(b, -INFINITY); }

std::span<const std::uint8_t> FindBlob(std::string_view name) {
    for (std::size_t i = 0; i < kEmbeddedBlobCount; ++i)
        if (name == kEmbeddedBlobs[i].name) return {kEmbeddedBlobs[i].data, kEmbeddedBlobs[i].size};
    return {};
}

// Only the view is kept, so the bytes must outlive the platform. When a name is registered twice,
// the first wins.
void Platform::RegisterEmbedded(std::string name, std::span<const std::uint8_t> bytes) {
    embedded_.push_back({std::move(name), bytes});
}

std::span<const std::uint8_t> Platform::OpenEmbedded(std::string_view name) const {
    for (const auto& e : embedded_)
        if (e.name == name) return e.bytes;
    return {};
}

const Picture* Platform::LoadPicture(std::string_view name, int cellW, int cellH, int firstCell, int count,
                                     bool masking, bool filtering) {
    auto bytes = OpenEmbedded(name);
    if (bytes.empty()) return nullptr;
    Picture p;
    p.name = std::string(name);
    if (!DecodePng(bytes.data(), bytes.size(), p.width, p.height, p.rgba)) return nullptr;
    p.cellW = cellW > 0 ? cellW : p.width;
    p.cellH = cellH > 0 ? cellH : p.height;
    p.firstCell = firstCell;
    p.frames = count;
    p.masked = masking;
    p.filtered = filtering;
    PreparePicture(p);
    // Stored before the upload, so the backend sees the final address; the masking is already in
    // the pixels by then.
    pictures_.push_back(std::move(p));
    Picture& stored = pictures_.back();
    UploadPicture(stored);
    return &stored;
}

// An unknown name still gets an id, with empty bytes. A later load may move the stored sounds.
SoundId Platform::LoadSound(std::string_view name, bool looping) {
    Sound s{std::string(name), looping, OpenEmbedded(name)};
    const SoundId id = static_cast<SoundId>(sounds_.size());
    sounds_.push_back(s);
    LoadSoundData(id, sounds_.back());
    return id;
}

PlaybackId Platform::PlaySound(SoundId id) {
    if (id < 0 || static_cast<std::size_t>(id) >= sounds_.size()) return 0;
    return StartPlayback(id);
}

void Platform::StopPlayback(PlaybackId playback) {
    if (playback != 0) EndPlayback(playback);
}

InputState Platform::TakeInput() {
    InputState frame = input_;
    // The copy comes before NextFrame, which would wipe the counts.
    frame.ms = Millis();
    input_.NextFrame();
    return frame;
}

bool InputState::JoyButtonDown(int button) const {
    return joyPresent && button >= 0 && button < kJoyButtons && joyButtons[static_cast<std::size_t>(button)];
}

float InputState::JoyAxis(int axis) const {
    if (!joyPresent || axis < 0 || axis > 1) return 0.0f;
    return joyAxes[static_cast<std::size_t>(axis)];
}

// A key pressed and released between two frames ends with held false but one press, so it is not
// lost.
void InputState::KeyEvent(int key, bool down) {
    if (key < 0 || key >= kKeyCount) return;
    const auto k = static_cast<std::size_t>(key);
    if (down) ++presses[k];
    held[k] = down;
    keySet[k] = true;
}

void InputState::NextFrame() {
    presses.fill(0);
    keySet.fill(false);
    mousePresses.fill(0);
}

}  // namespace zavok
