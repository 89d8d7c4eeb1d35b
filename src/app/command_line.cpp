#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zavok {

std::string ProgramName(int argc, const char* const* argv, const char* fallback) {
    if (argc < 1 || !argv[0] || !*argv[0]) return fallback;
    std::string_view path = argv[0];
    if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path.empty() ? std::string(fallback) : std::string(path);
}

std::string VersionText(std::string_view program, std::string_view version) {
    return std::string(program) + " " + std::string(version) +
           "\n"
           "Copyright (C) 2026 The zavok team\n"
           "Licence: all rights reserved. The fonts drawn from Quicksand (OFL-1.1) and\n"
           "Spleen (BSD-2-Clause, (C) 2018-2020 Frederic Cambus) keep their own licences.\n";
}

int PrintInfo(std::string_view program, std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The text usually sits in the buffer until here: a full disk shows now.
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int why = errno;
    std::fprintf(stderr, "%.*s: cannot write to standard output%s%s\n", static_cast<int>(program.size()),
                 program.data(), why ? ": " : "", why ? std::strerror(why) : "");
    return 1;
}

int ReportUsageError(std::string_view program, std::string_view error) {
    const int n = static_cast<int>(program.size());
    std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help'.\n", n, program.data(), static_cast<int>(error.size()),
                 error.data(), n, program.data());
    return 2;
}

bool OptionsEnd(int i, int argc, const char* const* argv, std::string& error) {
    const std::string_view arg = argv[i];
    if (arg != "--" && arg.starts_with("-") && arg != "-") return false;
    const int extra = arg == "--" ? i + 1 : i;
    error.clear();
    if (extra < argc) error = "unexpected argument '" + std::string(argv[extra]) + "': no file names are taken";
    return true;
}

}  // namespace zavok
