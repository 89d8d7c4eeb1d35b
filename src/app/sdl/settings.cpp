/*
 * Turns the text of the settings file into a Settings and back, and finds where that file lives.
 * Reading goes from ReadSettings, which checks the file itself, to ParseSettings, which splits it
 * into lines for ParseLine and looks for doubly used keys only at the end. A value that is refused
 * leaves its field as the caller passed it, so the caller fills in the defaults first. Problems
 * boils all complaints down to one message. Writing goes through SettingsText into a temporary
 * file that then takes the place of the old one.
 */
#include "app/sdl/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/whole_number.h"
#include "platform/small_file.h"

namespace zavok {

namespace {

// The problems of one reading: the first one said, the others counted.
class Problems {
public:
    void Add(int line, const std::string& what) {
        if (count_++ == 0) first_ = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    }
    std::string Text() const {
        if (count_ == 0) return {};
        std::string s = first_;
        if (count_ > 1) s += " (and " + std::to_string(count_ - 1) + " more)";
        return s + "; the defaults are used for what could not be read";
    }

private:
    int count_ = 0;
    std::string first_;
};

// Lines are split at '\n' alone, so a file with CRLF endings leaves a '\r' at the end of each; it
// goes here.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A piece of the file fit to show in a message.
std::string Shown(std::string_view s) {
    std::string out;
    for (const char c : s.substr(0, 24)) out += (c >= 32 && c < 127) ? c : '?';
    return "'" + out + (s.size() > 24 ? "...'" : "'");
}

// The words match in lower case only. `out` is set before the comma and keeps its old value when
// no word fits.
bool Truth(std::string_view v, bool& out) {
    if (v == "true" || v == "yes" || v == "on" || v == "1") return out = true, true;
    if (v == "false" || v == "no" || v == "off" || v == "0") return out = false, true;
    return false;
}

// Both ends of the range are allowed, and `out` changes only on success: a scale of 17 leaves the
// earlier scale standing.
bool Number(std::string_view v, int low, int high, int& out) {
    int n = 0;
    if (!WholeNumber(v, n) || n < low || n > high) return false;
    out = n;
    return true;
}

// A name the score table can show: printable ASCII, at most kMaxNameLength.
bool FitName(std::string_view v, std::string& out) {
    if (v.empty() || v.size() > kMaxNameLength) return false;
    if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= 32 && c < 127; })) return false;
    out = std::string(v);
    return true;
}

// "KEY, KEY": the keys of one action (whether another action of its screen
// has one of them too is seen once the whole file is read).
std::string ParseKeys(PlayerAction a, std::string_view v, Bindings& b) {
    std::vector<int> keys;
    while (!v.empty()) {
        const std::size_t comma = std::min(v.find(','), v.size());
        const std::string_view name = Trim(v.substr(0, comma));
        // Without a comma left, `comma` is the size of `v`, and one more would step past its end;
        // hence the min. It also lets a trailing comma pass, while an empty piece between two
        // commas is looked up as a key name.
        v.remove_prefix(std::min(comma + 1, v.size()));
        int code = 0;
        if (!KeyByName(name, code)) return "no key " + Shown(name);
        // A key named twice for the same action counts once, also towards the limit below.
        if (std::find(keys.begin(), keys.end(), code) == keys.end()) keys.push_back(code);
    }
    if (keys.empty() || keys.size() > kMaxKeysPerAction) return "one to " + std::to_string(kMaxKeysPerAction) + " keys";
    // Set only when the whole list is good, so one bad name leaves the action's former keys alone.
    b.Keys(a) = keys;
    return {};
}

std::string ParseButton(PlayerAction a, std::string_view v, Bindings& b) {
    int button = 0;
    if (v == "none") return b.Pad(a) = -1, std::string();
    if (!ButtonByName(v, button)) return "no pad button " + Shown(v);
    // PlayerKeys takes these three buttons for the overlay before the mapper sees them; an action
    // bound to one would never be triggered.
    if (button == kPadBack || button == kPadStart || button == kPadGuide) return std::string(v) + " opens the settings";
    b.Pad(a) = button;
    return {};
}

// One "name = value" line into `s`; what is wrong with it, or empty.
std::string ParseLine(std::string_view key, std::string_view v, Settings& s) {
    if (key == "music_volume") return Number(v, 0, 100, s.musicVolume) ? "" : "music_volume is 0 to 100";
    if (key == "effects_volume") return Number(v, 0, 100, s.effectsVolume) ? "" : "effects_volume is 0 to 100";
    if (key == "reduce_flashing") return Truth(v, s.reduceFlashing) ? "" : "reduce_flashing is true or false";
    if (key == "fullscreen") return Truth(v, s.fullscreen) ? "" : "fullscreen is true or false";
    if (key == "scale") return Number(v, 1, 16, s.scale) ? "" : "scale is 1 to 16";
    if (key == "name") return FitName(v, s.name) ? "" : "a name is 1 to 16 letters, digits or signs";
    PlayerAction a{};
    if (key.starts_with("bind.") && ActionByName(key.substr(5), a)) return ParseKeys(a, v, s.bindings);
    if (key.starts_with("pad.") && ActionByName(key.substr(4), a)) return ParseButton(a, v, s.bindings);
    return "no setting " + Shown(key);
}

// A key or button that serves two actions of one screen: that screen's
// keys (or buttons) are all put back to the defaults.
void OneActionPerKey(Bindings& b, Problems& problems) {
    // The two screens are checked apart, so one key may serve an action in flight and another in
    // the menus. Within a screen the whole set goes back, since restoring a single action could
    // give it a key that another one holds by now.
    const Bindings defaults = Bindings::Defaults();
    for (const Controls screen : {Controls::Flying, Controls::Menus}) {
        bool keyTwice = false, buttonTwice = false;
        std::string said;
        for (std::size_t i = 0; i < kActionCount; ++i) {
            const PlayerAction a = static_cast<PlayerAction>(i);
            if (InfoOf(a).controls != screen) continue;
            PlayerAction by{};
            for (const int k : b.Keys(a))
                if (!keyTwice && b.KeyTaken(a, k, by)) {
                    keyTwice = true;
                    said = NameOfKey(k) + " serves both " + std::string(InfoOf(a).name) + " and " + std::string(InfoOf(by).name);
                }
            if (!buttonTwice && b.Pad(a) >= 0 && b.ButtonTaken(a, b.Pad(a), by)) {
                buttonTwice = true;
                // One message per screen: when keys clash too, the buttons are reset without being
                // mentioned.
                if (said.empty())
                    said = NameOfButton(b.Pad(a)) + " serves both " + std::string(InfoOf(a).name) + " and " + std::string(InfoOf(by).name);
            }
        }
        for (std::size_t i = 0; i < kActionCount; ++i) {
            if (InfoOf(static_cast<PlayerAction>(i)).controls != screen) continue;
            if (keyTwice) b.keys[i] = defaults.keys[i];
            if (buttonTwice) b.pad[i] = defaults.pad[i];
        }
        if (!said.empty()) problems.Add(0, said);
    }
}

}  // namespace

std::string SettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules have relative paths ignored, so only a value that starts with '/' counts.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/zavok/settings.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/zavok/settings.ini";
    // With an empty path, LoadSettings reads no file and ApplySettings writes none.
    return {};
}

std::string LoginName() {
    std::string name;
    // A login name that is too long or not plain ASCII leaves `name` empty, and USER gets its
    // turn.
    if (const passwd* pw = getpwuid(getuid())) FitName(pw->pw_name, name);
    if (name.empty())
        if (const char* user = std::getenv("USER")) FitName(user, name);
    return name.empty() ? std::string("PLAYER") : name;
}

void ParseSettings(std::string_view text, Settings& out, std::string& problem) {
    Problems problems;
    // Checked before any line is taken, so a binary file changes no setting at all.
    if (text.find('\0') != std::string_view::npos) {
        problems.Add(0, "it is not a text file");
        problem = problems.Text();
        return;
    }
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        // A '#' or ';' starts a comment only at the head of a line; in "name = A#1" it belongs to
        // the value.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // The first '=' divides the line, so a value may hold more of them: "name = A=B" gives
        // "A=B".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problems.Add(number, "not 'name = value': " + Shown(line));
            continue;
        }
        const std::string why = ParseLine(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), out);
        if (!why.empty()) problems.Add(number, why);
    }
    // Only after the last line: while two actions swap keys, the first line read makes the key
    // look taken twice.
    OneActionPerKey(out.bindings, problems);
    problem = problems.Text();
}

std::string SettingsText(const Settings& s) {
    std::string t = "# zavok's settings, written by the game when one changes.\n";
    t += "music_volume = " + std::to_string(s.musicVolume) + "\n";
    t += "effects_volume = " + std::to_string(s.effectsVolume) + "\n";
    t += std::string("reduce_flashing = ") + (s.reduceFlashing ? "true" : "false") + "\n";
    t += std::string("fullscreen = ") + (s.fullscreen ? "true" : "false") + "\n";
    // A scale of 0 is left out because ParseLine would refuse it on the next reading.
    if (s.scale > 0) t += "scale = " + std::to_string(s.scale) + "\n";
    if (!s.name.empty()) t += "name = " + s.name + "\n";
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const PlayerAction a = static_cast<PlayerAction>(i);
        std::string keys;
        for (const int k : s.bindings.Keys(a)) keys += (keys.empty() ? "" : ", ") + NameOfKey(k);
        t += "bind." + std::string(InfoOf(a).name) + " = " + keys + "\n";
    }
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const PlayerAction a = static_cast<PlayerAction>(i);
        const int b = s.bindings.Pad(a);
        t += "pad." + std::string(InfoOf(a).name) + " = " + (b < 0 ? std::string("none") : NameOfButton(b)) + "\n";
    }
    return t;
}

void ReadSettings(const std::string& path, Settings& out, std::string& problem) {
    problem.clear();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // No file is the normal state before the first save, not a problem.
        if (errno != ENOENT) problem = std::string("cannot look at it: ") + std::strerror(errno);
        return;
    }
    // Opening a named pipe, for one, could wait for a writer without end.
    if (!S_ISREG(st.st_mode)) {
        problem = "it is not a regular file; the defaults are used";
        return;
    }
    std::string text;
    // Cleared so that a failure that sets no errno is not explained by an older one.
    errno = 0;
    if (!ReadSmallFile(path, kMaxSettingsBytes, text)) {
        const int why = errno;
        if (static_cast<std::size_t>(st.st_size) > kMaxSettingsBytes)
            problem = "it is larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KB; the defaults are used";
        else
            problem = std::string("cannot read it") + (why ? std::string(": ") + std::strerror(why) : "") +
                      "; the defaults are used";
        return;
    }
    ParseSettings(text, out, problem);
}

bool WriteSettings(const std::string& path, const Settings& s, std::string& error) {
    const std::filesystem::path file(path);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Beside the real file, since rename works only within one file system. mkstemp fills in the
    // X's in place.
    std::string tmp = path + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = SettingsText(s);
    std::size_t done = 0;
    // write may take only part of the text, so it goes on from `done`. Stopping early leaves
    // `done` short, which counts as a failure below.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const int writeErrno = errno;
    // The data reaches the disk before the rename, so a crash cannot leave the settings' name on a
    // half-written file.
    const bool written = done == text.size() && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    // rename is tried only after a full write and close, and it swaps the files in one step; on
    // failure the old settings stay as they were.
    if (!written || !closed || rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written && closed ? errno : writeErrno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace zavok
