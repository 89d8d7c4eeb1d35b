// Screenshots: the 320 x 240 picture saved as a PNG under a name made from
// the date and time, never over an earlier one.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace zavok {

// The folder for screenshots: $XDG_PICTURES_DIR when it is set and is a
// folder, else the home folder, else the working directory. Null arguments
// stand for variables that are not set.
std::string ScreenshotFolder(const char* picturesDir, const char* home);

// "<folder>/zavok-YYYYMMDD-HHMMSS.png", or with "-1", "-2", ... before ".png"
// when `taken` says the name is in use.
std::string ScreenshotPath(const std::string& folder, const std::tm& when,
                           const std::function<bool(const std::string&)>& taken);

// Writes RGBA rows (width * 4 bytes each) as a PNG. False on failure.
bool WriteRgbaPng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace zavok
