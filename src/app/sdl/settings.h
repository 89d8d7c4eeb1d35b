// What the player sets in the window program, kept between runs in
// $XDG_CONFIG_HOME/zavok/settings.ini (else ~/.config/zavok/settings.ini):
// lines "name = value", '#' lines are comments. Nothing of it reaches the
// game's play: the volumes are the mixer's, the bindings the program's.
#pragma once
#include <string>
#include <string_view>

#include "app/sdl/bindings.h"

namespace zavok {

struct Settings {
    int musicVolume = 100;    // per cent
    int effectsVolume = 100;  // per cent
    bool reduceFlashing = false;
    bool fullscreen = false;
    int scale = 0;            // 1 to 16; 0: what fits the desktop
    std::string name;         // the player's name; by default the login name
    Bindings bindings = Bindings::Defaults();

    bool operator==(const Settings&) const = default;
};

// Larger files are not read at all.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
constexpr std::size_t kMaxNameLength = 16;
constexpr int kVolumeStep = 10;

// The file's path from the environment; empty when neither XDG_CONFIG_HOME
// nor HOME is an absolute path.
std::string SettingsPath();
// The login name, for the player's name until one is set.
std::string LoginName();

// Settings from the text of a file: what cannot be read is left as it was
// in `out`. `problem`: empty, or one line saying what was wrong (the first
// fault and how many more).
void ParseSettings(std::string_view text, Settings& out, std::string& problem);
std::string SettingsText(const Settings& s);

// Reads the file into `out` (left at the defaults for what cannot be read):
// only a regular file, never waiting on it, at most kMaxSettingsBytes.
// `problem`: empty or one line; a missing file is no problem.
void ReadSettings(const std::string& path, Settings& out, std::string& problem);
// Writes the file anew (a fresh file renamed into place, its folder made
// when missing). False with `error` set.
bool WriteSettings(const std::string& path, const Settings& s, std::string& error);

}  // namespace zavok
