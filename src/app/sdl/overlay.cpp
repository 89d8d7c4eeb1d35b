/*
 * Runs the settings menu drawn over the game: a list of rows, a window of visible rows and a note
 * line. Input is handled in one of three modes: moving through the rows, waiting for a key or
 * button to bind, or typing the name. Keys, pad buttons and clicks all end in the same few
 * actions, which edit the settings in place. The caller learns of edits through TakeChanged and
 * draws from ShownLines.
 */
#include "app/sdl/overlay.h"

#include <algorithm>

namespace zavok {

namespace {

constexpr int kPadA = 0, kPadB = 1, kPadUp = 11, kPadDown = 12, kPadLeft = 13, kPadRight = 14;
constexpr int kBackspace = 8, kF1 = 112;

// Touches only the letters a to z, so other bytes pass through as they are.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Padded(std::string_view label, std::size_t width) {
    std::string s(label);
    // Pads but never cuts: a label longer than the width keeps its full length.
    s.resize(std::max(width, s.size()), ' ');
    return s;
}

}  // namespace

void SettingsOverlay::Open() {
    open_ = true;
    // Every opening starts at the top row, scrolled to the top.
    choice_ = first_ = 0;
    waiting_ = naming_ = false;
    note_ = "ARROWS, ENTER; ESC RESUMES";
}

void SettingsOverlay::Close() {
    open_ = waiting_ = naming_ = false;
    note_.clear();
}

void SettingsOverlay::SettingsKey() {
    // While a binding is awaited, the settings key only calls that off and leaves the menu open.
    if (!waiting_) return Toggle();
    waiting_ = false;
    note_.clear();
}

bool SettingsOverlay::TakeChanged() {
    // Reading clears the mark, so each batch of changes is reported once.
    const bool c = changed_;
    changed_ = false;
    return c;
}

void SettingsOverlay::Move(int by) {
    // kRows is added because the remainder of a negative number is negative in C++. Up from row 0
    // gives kRows - 1, the last row.
    choice_ = (choice_ + by + kRows) % kRows;
    // Scrolls just far enough to keep the chosen row in view: one step past the bottom moves the
    // window by one row, and a wrap to the last row shows the end of the list.
    if (choice_ < first_) first_ = choice_;
    if (choice_ >= first_ + kShownRows) first_ = choice_ - kShownRows + 1;
}

// Left and Right (by -1 or +1): a step of the value on the chosen row.
void SettingsOverlay::Change(int by) {
    const auto row = static_cast<Row>(choice_);
    // Stops at the ends: Right at 100 leaves 100. Activate wraps round instead.
    auto volume = [&](int& v) { v = std::clamp(v + by * kVolumeStep, 0, 100); };
    switch (row) {
        case Row::Music: volume(settings_.musicVolume); break;
        case Row::Effects: volume(settings_.effectsVolume); break;
        case Row::SteadySky: settings_.reduceFlashing = !settings_.reduceFlashing; break;
        case Row::Fullscreen: settings_.fullscreen = !settings_.fullscreen; break;
        case Row::Scale: settings_.scale = std::clamp(settings_.scale + by, 0, 16); break;
        // Rows without a value, such as RESUME or the actions, must not be reported as changed.
        default: return;
    }
    Changed();
}

void SettingsOverlay::Activate() {
    const int row = choice_;
    if (row == static_cast<int>(Row::Resume)) return Close();
    if (row == static_cast<int>(Row::Music) || row == static_cast<int>(Row::Effects)) {
        int& v = row == static_cast<int>(Row::Music) ? settings_.musicVolume : settings_.effectsVolume;
        // Enter can only go up, so it wraps: 100 becomes 0, and a step that would pass 100 stops
        // there first. The scale likewise goes from 16 to 0, shown as FIT.
        v = v >= 100 ? 0 : std::min(100, v + kVolumeStep);
        return Changed();
    }
    if (row == static_cast<int>(Row::Scale)) {
        settings_.scale = settings_.scale >= 16 ? 0 : settings_.scale + 1;
        return Changed();
    }
    if (row == static_cast<int>(Row::Name)) {
        naming_ = true;
        note_ = "TYPE THE NAME, ENTER";
        return;
    }
    // Tested before the action rows, because this last row would pass their test as well.
    if (row == kRows - 1) {
        // Compared before the reset, as afterwards there would be no difference left to see.
        if (settings_.bindings != Bindings::Defaults()) Changed();
        settings_.bindings = Bindings::Defaults();
        note_ = "KEYS AND BUTTONS AS AT FIRST";
        return;
    }
    if (row >= static_cast<int>(Row::FirstAction)) {
        waiting_ = true;
        note_ = "PRESS A KEY OR BUTTON (F1: NO)";
        return;
    }
    // Only the two on/off rows are left here, and for them the direction makes no difference.
    Change(1);
}

void SettingsOverlay::Bind(int code, bool button) {
    // Cleared before the checks, so a refused key ends the wait too and the player must choose the
    // row again.
    waiting_ = false;
    // Action rows follow the order of PlayerAction, so the distance from the first one is the
    // action.
    const auto a = static_cast<PlayerAction>(choice_ - static_cast<int>(Row::FirstAction));
    PlayerAction by{};
    Bindings& b = settings_.bindings;
    const std::string name = Upper(button ? "pad " + NameOfButton(code) : NameOfKey(code));
    if (button && (code == kPadBack || code == kPadStart || code == kPadGuide)) {
        note_ = name + " OPENS THIS";
        return;
    }
    // A key in use on the same screen is refused, not taken from its action; the note names the
    // holder.
    if (button ? b.ButtonTaken(a, code, by) : b.KeyTaken(a, code, by)) {
        note_ = name + " IS ALREADY " + std::string(InfoOf(by).label);
        return;
    }
    // The new choice replaces the old: an action that had several keys is left with just this one.
    if (button) b.Pad(a) = code;
    else b.Keys(a) = {code};
    note_ = name + " IS " + std::string(InfoOf(a).label);
    Changed();
}

void SettingsOverlay::TypeName(int code) {
    std::string& n = settings_.name;
    // Letters go into the setting as they are typed, so Esc does not bring the old name back; it
    // ends typing just as Enter does.
    if (code == vk::Enter || code == vk::Esc) {
        naming_ = false;
        if (n.empty()) n = LoginName();
        note_.clear();
        return;
    }
    char c = 0;
    // These key codes equal the character codes of capitals, digits and the blank, so names are
    // typed in capitals.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == vk::Space) c = static_cast<char>(code);
    if (code == 189) c = '-';
    if (code == 190) c = '.';
    if (code == kBackspace && !n.empty()) {
        n.pop_back();
        Changed();
    } else if (c && n.size() < kMaxNameLength) {
        n += c;
        Changed();
    }
}

void SettingsOverlay::Key(int code) {
    if (!open_) return;
    // The wait comes before everything else, so that Esc, Enter and the arrows can be bound too;
    // F1 alone calls it off.
    if (waiting_) {
        if (code == kF1) {
            waiting_ = false;
            note_.clear();
            return;
        }
        return Bind(code, false);
    }
    if (naming_) return TypeName(code);
    switch (code) {
        case vk::Up: Move(-1); break;
        case vk::Down: Move(1); break;
        case vk::Left: Change(-1); break;
        case vk::Right: Change(1); break;
        case vk::Enter: case vk::Space: Activate(); break;
        case vk::Esc: Close(); break;
        default: break;
    }
}

void SettingsOverlay::Button(int button) {
    if (!open_) return;
    if (waiting_) {
        if (button == kPadStart || button == kPadBack || button == kPadGuide) {
            waiting_ = false;
            note_.clear();
            return;
        }
        return Bind(button, true);
    }
    if (naming_) {
        // The pad cannot type, but A or B can finish the name; other buttons are ignored.
        if (button == kPadA || button == kPadB) TypeName(vk::Enter);
        return;
    }
    switch (button) {
        case kPadUp: Move(-1); break;
        case kPadDown: Move(1); break;
        case kPadLeft: Change(-1); break;
        case kPadRight: Change(1); break;
        case kPadA: Activate(); break;
        case kPadB: case kPadStart: case kPadBack: Close(); break;
        default: break;
    }
}

void SettingsOverlay::Click(int shownLine) {
    if (!open_ || waiting_ || naming_ || shownLine < 0 || shownLine >= kShownRows) return;
    const int row = first_ + shownLine;
    if (row >= kRows) return;
    choice_ = row;
    Activate();
}

std::string SettingsOverlay::RowText(int row) const {
    constexpr std::size_t w = 17;
    const auto onOff = [](bool b) { return std::string(b ? "ON" : "OFF"); };
    switch (static_cast<Row>(row)) {
        case Row::Resume: return "RESUME";
        case Row::Music: return Padded("MUSIC VOLUME", w) + std::to_string(settings_.musicVolume) + "%";
        case Row::Effects: return Padded("EFFECTS VOLUME", w) + std::to_string(settings_.effectsVolume) + "%";
        case Row::SteadySky: return Padded("STEADY SKY TINT", w) + onOff(settings_.reduceFlashing);
        case Row::Fullscreen: return Padded("FULL SCREEN", w) + onOff(settings_.fullscreen);
        case Row::Scale:
            return Padded("WINDOW SCALE", w) + (settings_.scale > 0 ? std::to_string(settings_.scale) + "X" : "FIT");
        case Row::Name: return Padded("NAME", w) + settings_.name + (naming_ ? "_" : "");
        default: break;
    }
    if (row == kRows - 1) return "DEFAULT KEYS AND BUTTONS";
    const auto a = static_cast<PlayerAction>(row - static_cast<int>(Row::FirstAction));
    std::string keys;
    for (const int k : settings_.bindings.Keys(a)) keys += (keys.empty() ? "" : ",") + Upper(NameOfKey(k));
    const int b = settings_.bindings.Pad(a);
    // The columns are 16 and 13 wide, which leaves 10 of the 39 for the button: RIGHTSHOULDER
    // shows as RIGHTSHOUL. Keys are cut to 12, so a blank always follows them.
    std::string s = Padded(InfoOf(a).label, 16) + Padded(keys.substr(0, 12), 13) + (b >= 0 ? Upper(NameOfButton(b)) : "-");
    return s.substr(0, 39);
}

std::vector<std::string> SettingsOverlay::ShownLines() const {
    std::vector<std::string> lines;
    // The smaller bound keeps the loop inside the list when fewer rows remain than fit.
    for (int row = first_; row < std::min(kRows, first_ + kShownRows); ++row) lines.push_back(RowText(row));
    return lines;
}

}  // namespace zavok
