// zavok-headless: the whole program without a window, driven by scripted
// input, printing the game's state after every frame as JSON Lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zavok {

struct HeadlessOptions {
    std::optional<std::uint64_t> seed;      // --seed; else the input's "# seed" line; else 1
    std::uint32_t clockStart = 1000;        // --clock-start
    std::optional<std::int64_t> frames;     // --frames; none = until the program ends
    std::optional<std::string> input;       // --input FILE, "-" = standard input
    std::optional<std::string> verify;      // --verify FILE: play a replay and check its hashes
    std::optional<std::string> dump;        // --dump FILE, "-" = standard output
    bool draws = false;                     // --draws
    std::int64_t from = 1;                  // --from
    bool reduceFlashing = false;            // --reduce-flashing
    bool help = false;                      // --help, -h
    bool version = false;                   // --version
};

// Reads the command line (argv[0] is the program); "--" ends the options.
// False with a message for an unknown option, a missing value, a value out
// of range, or an argument that is not an option.
bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& error);

// The program: 0 when the game ended by itself or the frame count was
// reached, 2 for a bad option or an unreadable input line, 3 when a replay's
// hash line (or end line) does not match the game after its frame, or, with
// --verify, the game ended before the replay did or the replay has no end
// line. A replay (a script with the replay header) is played against the
// best score of its header, in memory; other input uses "Scores.dat" in the
// working directory, as the game does.
int RunHeadless(int argc, char** argv);

}  // namespace zavok
