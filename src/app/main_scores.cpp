// zavok-scores: the score table server.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/scores/server.h"

#ifndef ZAVOK_VERSION
// The fallback lets this file compile without the definition; --version then shows "unknown".
#define ZAVOK_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "zavok-scores";

constexpr const char* kUsage =
    "Usage: zavok-scores [OPTION]...\n"
    "Keep zavok's table of scores over HTTP. Every run sent is a replay; it is\n"
    "played again with the game's own code and enters the table only if that play\n"
    "confirms it, with the score the play reached and the name sent with it.\n"
    "\n"
    "Options:\n"
    "  --listen HOST:PORT     where to take requests (127.0.0.1:8080; port 0: any)\n"
    "  --database DB          an SQLite file (scores.db), or postgresql://...\n"
    "  --site DIR             also serve the files of DIR (the web page) at /\n"
    "  --rate N               runs a minute one address may send (10)\n"
    "  --trusted-proxy ADDR   a reverse proxy whose X-Forwarded-For names the\n"
    "                         client (may be given more than once)\n"
    "  --workers N            threads that play runs again (one a core)\n"
    "  --queue N              runs that may wait for them (64)\n"
    "  --connections N        requests served at once (32)\n"
    "  --client-timeout S     seconds a client may stay silent (10)\n"
    "  --max-bytes N          largest run taken, in bytes (4194304)\n"
    "  --max-frames N         longest run taken, in frames (216000, an hour)\n"
    "  --max-seconds S        longest time to play one run again (10)\n"
    "  -h, --help             show this help and exit\n"
    "  --version              show the version and exit\n";

// "HOST:PORT", the host perhaps in brackets ("[::1]:8080").
bool SplitListen(std::string_view v, zavok::scores::ServerOptions& o) {
    // Splitting at the last colon leaves the colons of an IPv6 host alone: "[::1]:8080" splits at
    // index 5 into "[::1]" and "8080".
    const std::size_t colon = v.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = v.substr(0, colon);
    // The host has at least one character here, as front() and back() need; "[]" becomes empty and
    // is refused below.
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = 0;
    if (host.empty() || !zavok::WholeNumber(v.substr(colon + 1), port) || port < 0 || port > 65535) return false;
    // The options are written only after both parts have passed, so a refused value changes
    // neither.
    o.host = std::string(host);
    o.port = port;
    return true;
}

template <typename T>
zavok::OptionParser::Take Whole(const char* name, T least, T most, T& to) {
    // The setter keeps the pointer `name` and a reference to `to`, so both must live until parsing
    // is over; main passes literals and its own variables.
    return [name, least, most, &to](std::string_view v) {
        T n{};
        // Both bounds are allowed values. With 1 to 1000000, "0" gives a message naming that
        // range, and `to` keeps what it had.
        if (!zavok::WholeNumber(v, n) || n < least || n > most)
            return zavok::WrongValue(name, "a whole number from " + std::to_string(least) + " to " +
                                               std::to_string(most), v);
        to = n;
        return std::string();
    };
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zavok;
    scores::ServerOptions o;
    bool help = false, version = false;
    // Whole writes through a reference of its own type, so these values are gathered as 64-bit
    // integers and copied into the options after parsing. What they start with is the default, and
    // must agree with the numbers in kUsage.
    std::int64_t rate = 10, maxSeconds = 10;
    std::int64_t workers = 0, queue = 64, connections = 32, timeout = 10, maxBytes = o.limits.maxBytes;
    OptionParser p;
    p.Flag("-h, --help", help).Flag("--version", version);
    // A setter answers with an empty string when it took the value, otherwise with the message to
    // report.
    p.Value("--listen", [&](std::string_view v) {
        return SplitListen(v, o) ? std::string() : WrongValue("--listen", "HOST:PORT", v);
    });
    p.Text("--database", o.database).Text("--site", o.site);
    p.Value("--trusted-proxy", [&](std::string_view v) {
        if (v.empty()) return WrongValue("--trusted-proxy", "an address", v);
        // Each use of the option adds an address; none replaces an earlier one.
        o.trustedProxies.emplace_back(v);
        return std::string();
    });
    p.Value("--rate", Whole<std::int64_t>("--rate", 1, 1000000, rate));
    // 0 is allowed here because it is the default, which the help describes as one thread a core.
    p.Value("--workers", Whole<std::int64_t>("--workers", 0, 256, workers));
    p.Value("--queue", Whole<std::int64_t>("--queue", 1, 100000, queue));
    p.Value("--connections", Whole<std::int64_t>("--connections", 1, 1024, connections));
    p.Value("--client-timeout", Whole<std::int64_t>("--client-timeout", 1, 3600, timeout));
    p.Value("--max-bytes", Whole<std::int64_t>("--max-bytes", 64, std::int64_t{1} << 30, maxBytes));
    // This one goes straight into the options, without a local to copy later. The shift is done in
    // 64 bits because 1 << 40 does not fit a 32-bit int.
    p.Value("--max-frames", Whole<std::int64_t>("--max-frames", 1, std::int64_t{1} << 40, o.limits.maxFrames));
    p.Value("--max-seconds", Whole<std::int64_t>("--max-seconds", 1, 3600, maxSeconds));
    std::string error;
    // Failure is handled before help and version, so neither is printed when Parse fails; if both
    // were asked for, help wins.
    if (!p.Parse(argc, argv, error)) return ReportUsageError(kProgram, error);
    if (help) return PrintInfo(kProgram, kUsage);
    if (version) return PrintInfo(kProgram, VersionText(kProgram, ZAVOK_VERSION));
    // The ranges checked while parsing keep these conversions exact: the timeout is at most 3600,
    // and no count is negative.
    o.rate = static_cast<double>(rate);
    o.workers = static_cast<std::size_t>(workers);
    o.queue = static_cast<std::size_t>(queue);
    o.connections = static_cast<std::size_t>(connections);
    o.clientTimeout = static_cast<int>(timeout);
    o.limits.maxBytes = static_cast<std::size_t>(maxBytes);
    o.limits.maxTime = std::chrono::seconds(maxSeconds);
    return scores::Serve(o);
}
