#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>

namespace zavok {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder named by the environment. The variables of where a user keeps
// things name absolute paths only; a relative one would mean whatever folder
// the game happens to run in, and is not taken.
std::string EnvFolder(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? v : "";
}

// The pictures folder of ~/.config/user-dirs.dirs (or $XDG_CONFIG_HOME's).
std::string PicturesDirOfUser(const UserFolders& f) {
    if (f.home.empty() && f.configHome.empty()) return {};
    const std::string config = !f.configHome.empty() ? f.configHome : f.home + "/.config";
    std::string text;
    if (!ReadSmallFile(config + "/user-dirs.dirs", kUserDirsMaxBytes, text)) return {};
    return PicturesDirFromUserDirs(text, f.home);
}

// Creates `path` for writing, only when nothing at all is there: never
// through a link put in its place, never into someone else's file.
std::FILE* CreateNew(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        const int e = errno;
        close(fd);
        unlink(path.c_str());
        errno = e;
    }
    return f;
}

}  // namespace

UserFolders UserFolders::FromEnvironment() {
    return {EnvFolder("XDG_PICTURES_DIR"), EnvFolder("HOME"), EnvFolder("XDG_CONFIG_HOME")};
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
    std::FILE* file = CreateNew(path);
    if (!file) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    errno = 0;
    bool ok = png_image_write_to_stdio(&image, file, 0, rgba.data(), width * 4, nullptr) != 0;
    ok = ok && std::fflush(file) == 0 && !std::ferror(file);
    int e = errno;
    png_image_free(&image);
    // A full disk may only show when the file is closed.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) unlink(path.c_str());
    errno = e;
    return ok;
}

namespace {

// Writes the picture under the first free name in `folder`. A name taken
// between the look and the write (by another game, or by a link planted
// there) is passed over for the next one, a few times.
std::string SaveIn(const std::string& folder, const std::vector<std::uint8_t>& rgba, int width, int height,
                   const std::tm& when) {
    const auto taken = [](const std::string& p) {
        struct stat st {};
        return lstat(p.c_str(), &st) == 0;
    };
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string path = ScreenshotPath(folder, when, taken);
        errno = 0;
        if (WriteRgbaPng(path, rgba, width, height)) return path;
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace

std::string SaveScreenshotPng(const std::vector<std::uint8_t>& rgba, int width, int height, const std::tm& when,
                              const UserFolders& folders, std::string& note, std::string& error) {
    note.clear();
    error.clear();
    // Nothing here may end the game: at worst there is no screenshot.
    try {
        std::string firstFailure;
        for (const std::string& folder : ScreenshotFolders(folders)) {
            const std::string path = SaveIn(folder, rgba, width, height, when);
            if (!path.empty()) {
                if (!firstFailure.empty()) note = firstFailure + "; the screenshot went to " + folder + " instead";
                return path;
            }
            if (firstFailure.empty())
                firstFailure = "cannot write in " + folder + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
        }
        error = firstFailure;
    } catch (const std::exception& e) {
        error = std::string("cannot save it (") + e.what() + ")";
    }
    return {};
}

}  // namespace zavok
