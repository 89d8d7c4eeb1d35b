// The programs' command lines, read one way, with GNU's manners: "--name
// value" or "--name=value", "--" ends the options, --help and --version to
// standard output, a wrong command line named in one line on standard
// error with "Try 'PROGRAM --help'." under it, and exit status 2.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/whole_number.h"

namespace zavok {

// The options a program takes, and what each does with its value.
class OptionParser {
public:
    // Takes the value of an option; returns what is wrong with it, or
    // nothing when it is taken.
    using Take = std::function<std::string(std::string_view value)>;

    // An option without a value. `names`: "--name", or "-n, --name".
    OptionParser& Flag(std::string_view names, std::function<void()> set);
    OptionParser& Flag(std::string_view names, bool& set) {
        return Flag(names, [&set] { set = true; });
    }
    // An option with a value.
    OptionParser& Value(std::string_view names, Take take);
    // An option whose value is kept as it is, and may not be empty (a file
    // or a folder).
    OptionParser& Text(std::string_view names, std::string& to);

    // Reads argv[1..argc); false with `error` (one line, without the
    // program's name) for an unknown option, a value missing or wrong, a
    // value given to a flag, or an argument that is not an option: no
    // program here takes file names.
    bool Parse(int argc, const char* const* argv, std::string& error) const;

private:
    struct Option {
        std::vector<std::string> names;
        bool takesValue = false;
        bool nonEmpty = false;
        std::function<void()> set;
        Take take;
    };
    const Option* Find(std::string_view name) const;
    std::vector<Option> options_;
};

// "NAME needs WHAT, not 'VALUE'": the message for a value that will not do.
std::string WrongValue(std::string_view name, std::string_view what, std::string_view value);

// The name the program was started by (the last part of argv[0]), for its
// messages; `fallback` when there is none.
std::string ProgramName(int argc, const char* const* argv, const char* fallback);

// What --version prints: the program and its version, the copyright and the
// licence.
std::string VersionText(std::string_view program, std::string_view version);

// Writes the help or the version to standard output. 0, or 1 with a message
// on standard error when it could not all be written (a full disk, a closed
// pipe).
int PrintInfo(std::string_view program, std::string_view text);

// A wrong command line: "PROGRAM: ERROR" and where to read more, on standard
// error, instead of the whole help; control characters in it escaped.
// Returns the exit status for it, 2.
int ReportUsageError(std::string_view program, std::string_view error);

// A write to a closed pipe or beyond the file size limit (ulimit -f) fails
// with an error the programs report in a line of their own, instead of
// killing them (SIGPIPE, SIGXFSZ) in the middle of a game.
void IgnoreWriteSignals();

}  // namespace zavok
