/*
 * Turns a program's arguments into calls on registered options, and writes the version,
 * information and error texts that go with them. Flag, Value and Text each add an entry to
 * options_ and return the parser, so registrations chain and must come before Parse. Parse looks
 * each argument up through Find and runs that entry's callback. Errors travel as strings, where an
 * empty one means success.
 */
#include "app/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/printable.h"

namespace zavok {

namespace {

// Only leading spaces are trimmed and empty pieces are dropped: "-h, --help" gives "-h" and
// "--help".
std::vector<std::string> Names(std::string_view names) {
    std::vector<std::string> out;
    while (!names.empty()) {
        const auto comma = names.find(',');
        std::string_view n = names.substr(0, comma);
        while (n.starts_with(' ')) n.remove_prefix(1);
        if (!n.empty()) out.emplace_back(n);
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    return out;
}

std::string Unexpected(std::string_view arg) {
    return "unexpected argument '" + std::string(arg) + "': no file names are taken";
}

}  // namespace

OptionParser& OptionParser::Flag(std::string_view names, std::function<void()> set) {
    options_.push_back({Names(names), false, false, std::move(set), {}});
    return *this;
}

OptionParser& OptionParser::Value(std::string_view names, Take take) {
    options_.push_back({Names(names), true, false, {}, std::move(take)});
    return *this;
}

// The callback keeps a reference to the target, so that string must outlive every Parse call.
OptionParser& OptionParser::Text(std::string_view names, std::string& to) {
    Value(names, [&to](std::string_view v) {
        to = std::string(v);
        return std::string();
    });
    // Value has just appended this option, so back() is the right entry only while nothing is
    // added in between.
    options_.back().nonEmpty = true;
    return *this;
}

// With a name registered twice, the earlier option wins.
const OptionParser::Option* OptionParser::Find(std::string_view name) const {
    for (const Option& o : options_)
        for (const std::string& n : o.names)
            if (n == name) return &o;
    return nullptr;
}

// Stops at the first error, but callbacks of the options before it have already run and are not
// undone.
bool OptionParser::Parse(int argc, const char* const* argv, std::string& error) const {
    error.clear();
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            if (i + 1 < argc) error = Unexpected(argv[i + 1]);
            return error.empty();
        }
        if (!arg.starts_with("-") || arg == "-") {
            error = Unexpected(arg);
            return false;
        }
        std::string_view value;
        bool inlineValue = false;
        // Only long options split, and at the first '=': "--x=a=b" gives "--x" and "a=b", while
        // "-x=a" is looked up whole.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const Option* o = Find(arg);
        if (!o) {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        if (!o->takesValue) {
            if (inlineValue) error = "option '" + std::string(arg) + "' takes no value";
            else o->set();
            if (!error.empty()) return false;
            continue;
        }
        const bool given = inlineValue || i + 1 < argc;
        // The next argument is taken as it stands, even one that begins with a dash, and the
        // increment keeps it from being parsed as an option.
        if (!inlineValue && given) value = argv[++i];
        if (!given || (o->nonEmpty && value.empty())) {
            error = "option '" + std::string(arg) + "' needs a value";
            return false;
        }
        error = o->take(value);
        if (!error.empty()) return false;
    }
    return true;
}

std::string WrongValue(std::string_view name, std::string_view what, std::string_view value) {
    return std::string(name) + " needs " + std::string(what) + ", not '" + std::string(value) + "'";
}

// "/usr/bin/tool" gives "tool"; a path ending in a slash leaves nothing and gives the fallback.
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
           "Licence: the code MIT (Expat); the pictures, music and sound CC BY 4.0.\n"
           "The fonts drawn from Quicksand (OFL-1.1) and Spleen (BSD-2-Clause,\n"
           "(C) 2018-2020 Frederic Cambus) keep their own licences.\n"
           "This is free software: you may change and share it. There is NO WARRANTY,\n"
           "to the extent permitted by law.\n";
}

int PrintInfo(std::string_view program, std::string_view text) {
    // Cleared so that a failure that sets no errno isn't reported with a stale reason.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The text usually sits in the buffer until here: a full disk shows now.
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    // Saved before the calls below can overwrite it.
    const int why = errno;
    std::fprintf(stderr, "%s: cannot write to standard output%s%s\n", Printable(program).c_str(), why ? ": " : "",
                 why ? std::strerror(why) : "");
    return 1;
}

int ReportUsageError(std::string_view program, std::string_view error) {
    const std::string name = Printable(program);
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), Printable(error).c_str(), name.c_str());
    return 2;
}

// Ignored, these signals no longer end the process: a write to a closed pipe or past the file size
// limit fails with an errno instead, which PrintInfo can report. The setting is process-wide.
void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace zavok
