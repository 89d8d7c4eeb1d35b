// zavok-scores: the score table over HTTP. Runs come in as replays, are
// played again by the game's own code, and enter the table only when that
// play confirms them, under the name sent with them and the score the play
// reached.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/scores/run_check.h"

namespace zavok::scores {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;                          // 0: any free port (printed at start)
    std::string database = "scores.db";       // an SQLite file, or postgresql://...
    std::string site;                         // a folder served at "/", if any
    double rate = 10;                         // runs a minute from one address
    std::vector<std::string> trustedProxies;  // whose X-Forwarded-For is believed
    std::size_t workers = 0;                  // threads that play runs (0: one a core)
    std::size_t queue = 64;                   // runs waiting for them, at most
    std::size_t connections = 32;             // requests served at once
    int clientTimeout = 10;                   // seconds a client may stay silent
    RunLimits limits;
};

// Serves until SIGTERM or SIGINT, then stops taking requests, finishes
// those in flight and returns 0; 1 when it cannot start (the reason on
// standard error).
int Serve(const ServerOptions& options);

// The client's address: the connection's own, or, when that is one of the
// trusted proxies, the last address in X-Forwarded-For that is not one of
// them.
std::string ClientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

}  // namespace zavok::scores
