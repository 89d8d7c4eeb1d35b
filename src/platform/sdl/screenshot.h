// Screenshots: the 320 x 240 picture saved as a PNG under a name made from
// the date and time, never over an earlier one, in the player's pictures
// folder or, when that cannot be written, the home folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/small_file.h"

namespace zavok {

// Where the player keeps things, as the environment says; empty when unset
// or not an absolute path.
struct UserFolders {
    std::string picturesDir;  // $XDG_PICTURES_DIR
    std::string home;         // $HOME
    std::string configHome;   // $XDG_CONFIG_HOME (else ~/.config)
    static UserFolders FromEnvironment();
};

// The most a user-dirs.dirs file may hold (the usual one is under 1 KiB);
// a larger one is not read.
constexpr std::size_t kUserDirsMaxBytes = 64 * 1024;

// The pictures folder that the text of a user-dirs.dirs file names in its
// XDG_PICTURES_DIR line ("$HOME/Pictures" or an absolute path); empty when
// it names none.
std::string PicturesDirFromUserDirs(const std::string& text, const std::string& home);

// The folders a screenshot may go to, best first: the pictures folder
// ($XDG_PICTURES_DIR, else the one user-dirs.dirs names) when it is a
// folder, then the home folder, then the working directory.
std::vector<std::string> ScreenshotFolders(const UserFolders& folders);

// "<folder>/zavok-YYYYMMDD-HHMMSS.png", or with "-1", "-2", ... before ".png"
// when `taken` says the name is in use.
std::string ScreenshotPath(const std::string& folder, const std::tm& when,
                           const std::function<bool(const std::string&)>& taken);

// Writes RGBA rows (width * 4 bytes each) as a PNG into a new file `path`.
// False on failure, with errno set (EEXIST when anything, a link included,
// is already there).
bool WriteRgbaPng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

// Saves the picture in the first of the folders that takes it. The path it
// went to, or empty (with `error`) when none did; `note` says why it did not
// go to the first folder, when it did not.
std::string SaveScreenshotPng(const std::vector<std::uint8_t>& rgba, int width, int height, const std::tm& when,
                              const UserFolders& folders, std::string& note, std::string& error);

}  // namespace zavok
