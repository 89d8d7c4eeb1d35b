// What the windowed and the headless program do alike around their options:
// the version text, writing --help and --version out, and how a wrong
// command line is reported.
#pragma once
#include <string>
#include <string_view>

namespace zavok {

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
// error, instead of the whole help. Returns the exit status for it, 2.
int ReportUsageError(std::string_view program, std::string_view error);

// Whether the options end at argv[i]: at "--", or at an argument that is
// not an option. Neither program takes anything after its options, so then
// `error` says what was given, or is empty when nothing follows the "--".
bool OptionsEnd(int i, int argc, const char* const* argv, std::string& error);

}  // namespace zavok
