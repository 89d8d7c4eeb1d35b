// The settings overlay of the window program: opened with F1, the Pause
// key, or the pad's Start or Back; it lists the settings, moves with the
// arrows, Enter and Esc (the pad's d-pad, A and B) or the mouse, and changes
// them in place. The game never sees it: while it shows, the game stands
// still as when paused.
#pragma once
#include <string>
#include <vector>

#include "app/sdl/settings.h"

namespace zavok {

class SettingsOverlay {
public:
    enum class Row : int { Resume, Music, Effects, SteadySky, Fullscreen, Scale, Name, FirstAction };
    static constexpr int kRows = static_cast<int>(Row::FirstAction) + static_cast<int>(kActionCount) + 1;  // + defaults
    static constexpr int kShownRows = 12;

    explicit SettingsOverlay(const Settings& s) : settings_(s) {}

    bool IsOpen() const { return open_; }
    void Open();
    void Close();
    void Toggle() { open_ ? Close() : Open(); }
    // F1 or Pause: opens or closes it; while waiting for a key, gives up waiting.
    void SettingsKey();

    // The player's input while it shows (keys as virtual-key codes).
    void Key(int code);
    void Button(int button);
    // A click on a line of the list (0: the first one shown).
    void Click(int shownLine);

    const Settings& Current() const { return settings_; }
    // The settings changed since the last call.
    bool TakeChanged();

    // What it shows: a title, the rows in view (the chosen one marked), a
    // note at the bottom (what to do, or why a key was refused).
    std::vector<std::string> ShownLines() const;
    int ShownChoice() const { return choice_ - first_; }
    const std::string& Note() const { return note_; }

private:
    std::string RowText(int row) const;
    void Move(int by);
    void Change(int by);
    void Activate();
    void Bind(int code, bool button);
    void TypeName(int code);
    void Changed() { changed_ = true; }

    Settings settings_;
    bool open_ = false;
    bool changed_ = false;
    int choice_ = 0;
    int first_ = 0;        // the first row in view
    bool waiting_ = false;  // for the key or button of the chosen action
    bool naming_ = false;   // typing the player's name
    std::string note_;
};

}  // namespace zavok
