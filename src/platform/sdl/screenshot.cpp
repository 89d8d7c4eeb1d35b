#include "platform/sdl/screenshot.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zavok {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The pictures folder of ~/.config/user-dirs.dirs (or $XDG_CONFIG_HOME's).
std::string PicturesDirOfUser(const UserFolders& f) {
    if (f.home.empty() && f.configHome.empty()) return {};
    const std::string config = !f.configHome.empty() ? f.configHome : f.home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    if (!in) return {};
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return PicturesDirFromUserDirs(text, f.home);
}

}  // namespace

UserFolders UserFolders::FromEnvironment() {
    return {Env("XDG_PICTURES_DIR"), Env("HOME"), Env("XDG_CONFIG_HOME")};
}

std::string PicturesDirFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(start + 17);
        if (value.size() < 2 || value.front() != '"') continue;
        // Inside the quotes a backslash keeps the next character as it is.
        std::string path;
        std::size_t i = 1;
        for (; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            path += value[i];
        }
        if (i == value.size()) continue;  // no closing quote
        if (path == "$HOME" || path.rfind("$HOME/", 0) == 0) {
            if (home.empty()) continue;
            path = home + path.substr(5);
        } else if (path.empty() || path.front() != '/') {
            continue;  // only "$HOME/..." and absolute paths are meant
        }
        found = path;  // the last such line counts
    }
    return found;
}

std::vector<std::string> ScreenshotFolders(const UserFolders& f) {
    std::vector<std::string> out;
    const std::string pictures = !f.picturesDir.empty() ? f.picturesDir : PicturesDirOfUser(f);
    if (IsFolder(pictures)) out.push_back(pictures);
    if (IsFolder(f.home) && (out.empty() || out.front() != f.home)) out.push_back(f.home);
    if (out.empty()) out.push_back(".");
    return out;
}

std::string ScreenshotPath(const std::string& folder, const std::tm& when,
                           const std::function<bool(const std::string&)>& taken) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    base += "zavok-";
    base += stamp;
    std::string path = base + ".png";
    for (int n = 1; taken(path); ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

bool WriteRgbaPng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr);
    const int e = errno;
    png_image_free(&image);
    if (!ok) std::remove(path.c_str());
    errno = e;
    return ok != 0;
}

std::string SaveScreenshotPng(const std::vector<std::uint8_t>& rgba, int width, int height, const std::tm& when,
                              const UserFolders& folders, std::string& note, std::string& error) {
    note.clear();
    const std::vector<std::string> tries = ScreenshotFolders(folders);
    std::string firstFailure;
    for (const std::string& folder : tries) {
        const std::string path = ScreenshotPath(folder, when, [](const std::string& p) {
            struct stat st {};
            return lstat(p.c_str(), &st) == 0;
        });
        errno = 0;
        if (WriteRgbaPng(path, rgba, width, height)) {
            if (!firstFailure.empty()) note = firstFailure + "; the screenshot went to " + folder + " instead";
            return path;
        }
        if (firstFailure.empty())
            firstFailure = "cannot write in " + folder + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
    }
    error = firstFailure;
    return {};
}

}  // namespace zavok
