// gen-sprites: turns the text sprite sheets of assets-src/sprites into the
// game's sprite strips.
//
//   gen-sprites <assets-src dir> <output dir>
//
// assets-src/palette.txt holds the shared palette, one colour a line:
//   KEY rrggbb [OUTLINE-KEY]
// KEY is one character; OUTLINE-KEY names the colour that the automatic
// outline uses around pixels of this colour.
//
// Each assets-src/sprites/*.txt sheet is one picture strip:
//   output NAME.png        file written into the output dir
//   cell W H               size of one frame
//   frames N               frames, side by side from left to right
//   outline auto|none      auto: a '.' pixel next to (left/right/up/down) an
//                          opaque pixel takes that pixel's outline colour
//   outline-key A B        this sheet outlines colour A with colour B
//   frame I                followed by H rows of W characters
// In the rows '.' is transparent and ',' is transparent and never outlined;
// every other character is a palette key. Lines starting with '#' are
// comments, blank lines are ignored.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/gen.h"

namespace {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    char outline = 0;  // 0: pixels of this colour get no automatic outline
};

using Palette = std::map<char, Colour>;

// Unwinds to the handler in main, which prints the message and returns 1.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Opened in binary so that line ends are handled the same on every platform. The '\r' of a CRLF
// file has to go because ReadSheet compares the length of a row with the cell width exactly. Blank
// lines are kept, so index + 1 is the line number used in messages.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    std::vector<std::string> lines;
    std::string s;
    while (std::getline(in, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        lines.push_back(s);
    }
    return lines;
}

// A line whose first visible character is '#' counts as blank, so a pixel row starting with '#'
// would vanish; ReservedKey keeps '#' out of the palette for that reason.
bool Blank(const std::string& s) {
    std::size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos || s[i] == '#';
}

// The last two tests leave only printable ASCII. Bytes from 0x80 up are refused whether char is
// signed (negative, so below ' ') or unsigned (above '~').
bool ReservedKey(char c) { return c == '.' || c == ',' || c == '#' || c <= ' ' || c > '~'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Palette ReadPalette(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    Palette pal;
    std::vector<std::pair<char, int>> outlineRefs;  // key, line
    auto lines = ReadLines(path);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int ln = static_cast<int>(n + 1);
        if (Blank(lines[n])) continue;
        std::istringstream ss(lines[n]);
        std::string key, hex, outline, extra;
        // Words missing from the line stay empty, which the checks below rely on.
        ss >> key >> hex >> outline >> extra;
        if (key.size() != 1 || ReservedKey(key[0])) Fail(name, ln, "a colour key is one character other than . , #");
        if (hex.size() != 6) Fail(name, ln, "colour must be six hex digits");
        if (!extra.empty() && extra[0] != '#') Fail(name, ln, "unexpected text after the outline key");
        int v[6];
        for (int i = 0; i < 6; ++i) {
            v[i] = HexDigit(hex[static_cast<std::size_t>(i)]);
            if (v[i] < 0) Fail(name, ln, "colour must be six hex digits");
        }
        // Checked before the insertion, which would otherwise silently replace the earlier colour.
        if (pal.count(key[0])) Fail(name, ln, std::string("colour key '") + key[0] + "' defined twice");
        Colour c;
        // Two hex digits make one channel: ff8000 becomes 255, 128, 0.
        c.r = static_cast<std::uint8_t>(v[0] * 16 + v[1]);
        c.g = static_cast<std::uint8_t>(v[2] * 16 + v[3]);
        c.b = static_cast<std::uint8_t>(v[4] * 16 + v[5]);
        if (!outline.empty() && outline[0] != '#') {
            if (outline.size() != 1) Fail(name, ln, "an outline key is one character");
            c.outline = outline[0];
            outlineRefs.emplace_back(outline[0], ln);
        }
        pal[key[0]] = c;
    }
    // Outline keys are looked up only after the whole palette is read, so a colour may name one
    // that is defined further down. The stored line number lets the message point at the colour
    // that asked for it.
    for (auto [k, ln] : outlineRefs)
        if (!pal.count(k)) Fail(name, ln, std::string("outline key '") + k + "' is not in the palette");
    if (pal.empty()) Fail(name, 1, "palette is empty");
    return pal;
}

struct Sheet {
    std::string output;
    int cellW = 0, cellH = 0, frames = 0;
    bool autoOutline = false;
    std::map<char, char> outlineKey;           // per-sheet outline colours
    std::vector<std::vector<std::string>> rows;  // [frame][row]
};

// At most four digits and no sign, so the result lies in 0..9999 and std::stoi cannot overflow. A
// missing word arrives empty and is refused too. Zero passes; callers that need a positive number
// test for it themselves.
int ParseInt(const std::string& s, const std::string& file, int ln) {
    if (s.empty() || s.size() > 4 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        Fail(file, ln, "expected a number, got '" + s + "'");
    return std::stoi(s);
}

// Works in two modes. While the current frame has fewer than cellH rows, a line that is not blank
// is a pixel row; otherwise it is a directive. The palette is needed only to check keys; colours
// are looked up later, in Render.
Sheet ReadSheet(const std::filesystem::path& path, const Palette& pal) {
    const std::string name = path.filename().string();
    Sheet sh;
    auto lines = ReadLines(path);
    // Starts at -1 so that the order check below, f == current + 1, accepts frame 0 first.
    int current = -1;  // frame whose rows are being read
    int frameLine = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int ln = static_cast<int>(n + 1);
        const std::string& s = lines[n];
        if (Blank(s)) continue;
        if (current >= 0 && static_cast<int>(sh.rows[static_cast<std::size_t>(current)].size()) < sh.cellH) {
            if (static_cast<int>(s.size()) != sh.cellW)
                Fail(name, ln, "row is " + std::to_string(s.size()) + " pixels wide, the cell " + std::to_string(sh.cellW));
            // Unknown keys are stopped here, with a line number, because Render looks up colours
            // with pal.at, which would throw without one.
            for (char c : s)
                if (c != '.' && c != ',' && !pal.count(c)) Fail(name, ln, std::string("'") + c + "' is not in the palette");
            sh.rows[static_cast<std::size_t>(current)].push_back(s);
            continue;
        }
        std::istringstream ss(s);
        std::string word, a, b, extra;
        ss >> word >> a >> b >> extra;
        if (!extra.empty()) Fail(name, ln, "too many words");
        if (word == "output") {
            // The length test comes first: it asks for at least one character before ".png" and
            // keeps a.size() - 4 from wrapping around. Refusing '/' keeps a path out of the output
            // name.
            if (a.size() < 5 || a.substr(a.size() - 4) != ".png" || a.find('/') != std::string::npos || !b.empty())
                Fail(name, ln, "output wants a file name ending in .png");
            sh.output = a;
        } else if (word == "cell") {
            sh.cellW = ParseInt(a, name, ln);
            sh.cellH = ParseInt(b, name, ln);
            if (sh.cellW < 1 || sh.cellH < 1) Fail(name, ln, "cell size must be positive");
        } else if (word == "frames") {
            sh.frames = ParseInt(a, name, ln);
            if (sh.frames < 1 || !b.empty()) Fail(name, ln, "frames wants one positive number");
            // Makes an empty row list for each frame now, so rows can be indexed by frame number
            // as the frames arrive.
            sh.rows.assign(static_cast<std::size_t>(sh.frames), {});
        } else if (word == "outline") {
            if (a == "auto") sh.autoOutline = true;
            else if (a == "none") sh.autoOutline = false;
            else Fail(name, ln, "outline is auto or none");
        } else if (word == "outline-key") {
            if (a.size() != 1 || b.size() != 1 || !pal.count(a[0]) || !pal.count(b[0]))
                Fail(name, ln, "outline-key wants two palette keys");
            // Naming the same colour again replaces its earlier outline. The line may also follow
            // the frames, since outlines are worked out only after the sheet is read.
            sh.outlineKey[a[0]] = b[0];
        } else if (word == "frame") {
            // cellH is read from the same line as cellW, so testing one of them is enough.
            if (sh.cellW == 0 || sh.frames == 0) Fail(name, ln, "cell and frames must come before the first frame");
            const int f = ParseInt(a, name, ln);
            // Refuses gaps, repeats and numbers past the end: after frame 1 of 4 only frame 2 is
            // accepted.
            if (f != current + 1 || f >= sh.frames) Fail(name, ln, "frames must come in order 0.." + std::to_string(sh.frames - 1));
            current = f;
            frameLine = ln;
        } else {
            Fail(name, ln, "unknown line '" + s + "'");
        }
    }
    if (sh.output.empty()) Fail(name, 1, "no output name");
    if (current != sh.frames - 1) Fail(name, static_cast<int>(lines.size()), "expected " + std::to_string(sh.frames) + " frames");
    // A frame cut short by another frame line fails earlier, because that line is taken for a
    // pixel row and its space is never a palette key. The last frame has no such line after it, so
    // its rows are counted here, and the message points at the line that opened it.
    if (static_cast<int>(sh.rows.back().size()) != sh.cellH)
        Fail(name, frameLine, "frame has " + std::to_string(sh.rows.back().size()) + " rows, the cell " + std::to_string(sh.cellH));
    return sh;
}

// The sheet's own outline-key wins over the palette. A result of 0 means that this colour asks for
// no outline. The key must be in the palette, or pal.at throws.
char OutlineOf(char key, const Sheet& sh, const Palette& pal) {
    auto it = sh.outlineKey.find(key);
    if (it != sh.outlineKey.end()) return it->second;
    return pal.at(key).outline;
}

// Draws the frames side by side into one image. Outlines are worked out from the text rows and not
// from the painted pixels, so an outline pixel never causes another and the outline stays one
// pixel thick.
gen::Image Render(const Sheet& sh, const Palette& pal) {
    gen::Image img(sh.cellW * sh.frames, sh.cellH);
    for (int f = 0; f < sh.frames; ++f) {
        const auto& rows = sh.rows[static_cast<std::size_t>(f)];
        auto at = [&](int x, int y) -> char {
            // Outside the cell everything reads as ',', so the edge asks for no outline and a
            // neighbouring frame in the strip cannot bleed into this one.
            if (x < 0 || y < 0 || x >= sh.cellW || y >= sh.cellH) return ',';
            return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        };
        for (int y = 0; y < sh.cellH; ++y) {
            for (int x = 0; x < sh.cellW; ++x) {
                char c = at(x, y);
                if (c == '.' && sh.autoOutline) {
                    // The outline colour most neighbours ask for; ties go to the
                    // first in the order up, left, right, down.
                    static constexpr std::array<std::array<int, 2>, 4> kDirs{{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}};
                    // One vote for each direction, 0 for a neighbour that is transparent or wants
                    // no outline.
                    std::array<char, 4> wants{};
                    for (std::size_t d = 0; d < 4; ++d) {
                        char n = at(x + kDirs[d][0], y + kDirs[d][1]);
                        wants[d] = (n == '.' || n == ',') ? 0 : OutlineOf(n, sh, pal);
                    }
                    int best = 0;
                    for (std::size_t d = 0; d < 4; ++d) {
                        if (!wants[d]) continue;
                        int count = static_cast<int>(std::count(wants.begin(), wants.end(), wants[d]));
                        // The strict comparison keeps the earlier colour on a tie. With votes A,
                        // B, B and none, A leads with 1 and then B takes over with 2; with A, B,
                        // none and none, A stays. If there are no votes, c is still '.' and the
                        // pixel is skipped below.
                        if (count > best) {
                            best = count;
                            c = wants[d];
                        }
                    }
                }
                if (c == '.' || c == ',') continue;
                // c may by now be an outline colour instead of a sheet character. Those keys are
                // in the palette as well, since ReadPalette and the outline-key line both check
                // them.
                const Colour& col = pal.at(c);
                // The column counts across the strip: x = 3 in frame 2 of a 16 pixel wide cell is
                // column 35.
                std::uint8_t* p = img.At(f * sh.cellW + x, y);
                p[0] = col.r;
                p[1] = col.g;
                p[2] = col.b;
                p[3] = 255;
            }
        }
    }
    return img;
}

}  // namespace

// Returns 2 for wrong usage, 1 for an error in reading or writing, 0 on success. Sheets are read
// and written one after another, so an error in a later sheet leaves the strips already written in
// place.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-sprites <assets-src dir> <output dir>\n");
        return 2;
    }
    try {
        const std::filesystem::path src = argv[1], out = argv[2];
        const Palette pal = ReadPalette(src / "palette.txt");
        std::vector<std::filesystem::path> sheets;
        for (const auto& e : std::filesystem::directory_iterator(src / "sprites"))
            if (e.is_regular_file() && e.path().extension() == ".txt") sheets.push_back(e.path());
        // Directory order is unspecified; sorting makes the order of work, and the sheet blamed
        // for a duplicate output, the same on each run.
        std::sort(sheets.begin(), sheets.end());
        if (sheets.empty()) throw std::runtime_error((src / "sprites").string() + ": no sprite sheets");
        std::vector<std::string> written;
        for (const auto& path : sheets) {
            Sheet sh = ReadSheet(path, pal);
            // Tested before writing, so a second sheet with the same output name cannot overwrite
            // the first one's picture.
            if (std::find(written.begin(), written.end(), sh.output) != written.end())
                throw std::runtime_error(path.filename().string() + ": " + sh.output + " is made by another sheet too");
            written.push_back(sh.output);
            if (!gen::WritePng((out / sh.output).string(), Render(sh, pal)))
                throw std::runtime_error((out / sh.output).string() + ": cannot be written");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-sprites: %s\n", e.what());
        return 1;
    }
    return 0;
}
