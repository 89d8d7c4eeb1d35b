/*
 * Serves the score table over HTTP. Serve blocks the stop signals, opens the store, lets
 * ScoreServer bind its port and then stays in Run until a waiting thread calls Stop. A posted run
 * passes the name check, the rate limit and the verifying pool before Store writes it, and a
 * failure at one of these steps answers the request at once. The handlers run on several library
 * threads and share the store, the limiter and the pool.
 */
#include "app/scores/server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/scores/player_name.h"
#include "app/scores/rate_limit.h"
#include "app/scores/run_store.h"
#include "app/scores/verify_pool.h"
#include "app/whole_number.h"

namespace zavok::scores {

using nlohmann::json;

// With p and q trusted, peer p and the header "x, y, q" give y: q is passed over, and x, which y
// may have made up, is not reached. If all the hops are trusted the leftmost is returned, and with
// no hops the peer.
std::string ClientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    const auto trusted = [&](const std::string& a) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
    };
    // Anyone can write the header, so it counts only when a trusted proxy delivered it.
    if (!trusted(peer)) return peer;
    // Each proxy appends the address it was reached from: read from the
    // right, past the proxies we trust; what a client wrote itself is left of that.
    std::vector<std::string> hops;
    for (const auto& header : forwardedFor) {
        std::size_t pos = 0;
        // A header ending in a comma gives one last empty hop, dropped below; after the final
        // piece pos is size + 1, which ends the loop.
        while (pos <= header.size()) {
            std::size_t comma = header.find(',', pos);
            if (comma == std::string::npos) comma = header.size();
            std::string hop = header.substr(pos, comma - pos);
            hop.erase(0, hop.find_first_not_of(" \t"));
            // For a blank hop the search gives npos, and npos + 1 wraps to 0, so the whole string
            // is erased.
            hop.erase(hop.find_last_not_of(" \t") + 1);
            if (!hop.empty()) hops.push_back(hop);
            pos = comma + 1;
        }
    }
    for (auto it = hops.rbegin(); it != hops.rend(); ++it)
        if (!trusted(*it)) return *it;
    return hops.empty() ? peer : hops.front();
}

namespace {

std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // gmtime_r fills our own tm, where gmtime would share one buffer among the handler threads.
    // The result is 20 characters and its end, well within buf.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Text that is not valid UTF-8 gets replacement characters; with the default handler dump would
// throw instead.
void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n", "application/json");
}

// The reason is a fixed word for programs, the error a sentence for people.
void SendError(httplib::Response& res, int status, const std::string& reason, const std::string& why) {
    SendJson(res, status, json{{"error", why}, {"reason", reason}});
}

json RowJson(const TableRow& r) {
    return json{{"rank", r.rank}, {"name", r.name},   {"score", r.score}, {"frames", r.frames},
                {"won", r.won},   {"date", r.date},   {"id", r.id}};
}

class ScoreServer {
public:
    // With workers 0 there is one per core, and at least one, since hardware_concurrency may
    // return 0.
    ScoreServer(const ServerOptions& o, std::unique_ptr<RunStore> store)
        : options_(o),
          store_(std::move(store)),
          rate_(o.rate),
          pool_(o.workers ? o.workers : std::max(1u, std::thread::hardware_concurrency()), o.queue, o.limits) {}

    bool Start(std::string& error);
    void Run() { http_.listen_after_bind(); }
    void Stop() { http_.stop(); }

private:
    void PostRun(const httplib::Request& req, httplib::Response& res);
    void GetTable(const httplib::Request& req, httplib::Response& res);
    void GetRun(const httplib::Request& req, httplib::Response& res);
    void Store(const RunVerdict& v, const std::string& name, const std::string& body, httplib::Response& res);
    std::string Client(const httplib::Request& req) const;

    ServerOptions options_;
    std::unique_ptr<RunStore> store_;
    RateLimit rate_;
    VerifyPool pool_;
    // Declared last and so destroyed first, before the store and the pool its handlers use.
    httplib::Server http_;
};

// The header may appear on several lines; their order is kept, because ClientAddress reads the
// hops from the right.
std::string ScoreServer::Client(const httplib::Request& req) const {
    std::vector<std::string> forwarded;
    const std::size_t n = req.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < n; ++i) forwarded.push_back(req.get_header_value("X-Forwarded-For", i));
    return ClientAddress(req.remote_addr, forwarded, options_.trustedProxies);
}

void ScoreServer::PostRun(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > options_.limits.maxBytes)
        return SendError(res, 413, "too-large",
                         "the run is larger than " + std::to_string(options_.limits.maxBytes) + " bytes");
    // Checked before the limiter, so a bad name costs the address none of its runs.
    const std::string name = req.get_param_value("name");
    if (const std::string problem = NameProblem(name); !problem.empty())
        return SendError(res, 400, "bad-name", problem);
    if (!rate_.Take(Client(req))) {
        res.set_header("Retry-After", "60");
        return SendError(res, 429, "rate", "too many runs from this address: try again in a minute");
    }
    // No verdict means the run was not judged, which is a 503 and not a refusal. The run taken
    // from the address's bucket is not given back.
    const std::optional<RunVerdict> verdict = pool_.Check(req.body);
    if (!verdict) {
        res.set_header("Retry-After", "5");
        return SendError(res, 503, "busy", "too many runs are waiting to be played: try again in a moment");
    }
    if (!verdict->Verified()) {
        json body{{"error", verdict->why}, {"reason", RefusalWord(verdict->refusal)}};
        // The other refusals leave frame at 0, which would tell the client nothing.
        if (verdict->refusal == Refusal::OutOfStep) body["frame"] = verdict->frame;
        return SendJson(res, verdict->refusal == Refusal::TooLarge ? 413 : 422, body);
    }
    Store(*verdict, name, req.body, res);
}

void ScoreServer::Store(const RunVerdict& v, const std::string& name, const std::string& body,
                        httplib::Response& res) {
    // The values follow the order of NewRun's fields; key and name, both strings, would still
    // compile if swapped.
    NewRun run{v.key, name, v.score, v.frames, v.won, v.seed, UtcNow(), body};
    AddResult added;
    try {
        added = store_->Add(run);
    } catch (const std::exception& e) {
        // The database's own message goes to standard error only, and the client gets a general
        // sentence.
        std::fprintf(stderr, "zavok-scores: %s\n", e.what());
        return SendError(res, 500, "database", "the table could not be written");
    }
    // The id is that of the earlier entry, which keeps its name; the name sent this time is
    // dropped.
    if (added.duplicate)
        return SendJson(res, 409, json{{"error", "this run is already in the table"}, {"reason", "duplicate"},
                                       {"id", added.id}});
    res.set_header("Location", "/api/runs/" + std::to_string(added.id));
    SendJson(res, 201, json{{"id", added.id}, {"rank", added.rank}, {"score", v.score}, {"frames", v.frames},
                            {"won", v.won}, {"name", name}, {"date", run.date}});
}

void ScoreServer::GetTable(const httplib::Request& req, httplib::Response& res) {
    int top = 10;
    // Without the parameter top stays 10; 0, 101 or a word is answered with 400.
    if (req.has_param("top") && (!WholeNumber(req.get_param_value("top"), top) || top < 1 || top > 100))
        return SendError(res, 400, "bad-top", "top wants a whole number from 1 to 100");
    try {
        json rows = json::array();
        for (const TableRow& r : store_->Top(top)) rows.push_back(RowJson(r));
        SendJson(res, 200, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zavok-scores: %s\n", e.what());
        SendError(res, 500, "database", "the table could not be read");
    }
}

void ScoreServer::GetRun(const httplib::Request& req, httplib::Response& res) {
    std::int64_t id = 0;
    if (!WholeNumber(std::string_view(req.matches[1].str()), id))
        return SendError(res, 404, "not-found", "no such run");
    try {
        const std::optional<std::string> replay = store_->Replay(id);
        if (!replay) return SendError(res, 404, "not-found", "no such run");
        // Set only once the replay is found: the 404 above goes through SendError, whose no-store
        // must stand alone. A stored replay is not changed later, so caches may keep it for a day.
        res.set_header("Cache-Control", "public, max-age=86400, immutable");
        res.set_content(*replay, "text/plain; charset=utf-8");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zavok-scores: %s\n", e.what());
        SendError(res, 500, "database", "the run could not be read");
    }
}

// Routes and limits are set before the port is bound, and Run must follow only when this returned
// true. Binding here lets Serve report a port in use before it starts the waiter.
bool ScoreServer::Start(std::string& error) {
    const int slots = static_cast<int>(std::max<std::size_t>(options_.connections, 1));
    // The library takes ownership of the pool. At least one slot is made, even for connections 0.
    http_.new_task_queue = [slots] { return new httplib::ThreadPool(static_cast<std::size_t>(slots)); };
    http_.set_payload_max_length(options_.limits.maxBytes);
    http_.set_read_timeout(options_.clientTimeout, 0);
    http_.set_write_timeout(options_.clientTimeout, 0);
    // A kept connection holds its slot while idle, so it is let go after 5 silent seconds or 100
    // requests.
    http_.set_keep_alive_timeout(5);
    http_.set_keep_alive_max_count(100);
    http_.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    http_.Post("/api/runs", [this](const httplib::Request& q, httplib::Response& r) { PostRun(q, r); });
    http_.Get("/api/table", [this](const httplib::Request& q, httplib::Response& r) { GetTable(q, r); });
    // Eighteen digits at most always fit an int64, whose largest value has nineteen.
    http_.Get(R"(/api/runs/(\d{1,18}))", [this](const httplib::Request& q, httplib::Response& r) { GetRun(q, r); });
    // Answers under /api/ that already have a body, such as those from SendError, are left as they
    // are. An unknown path there gets the reason "http" and "HTTP status 404".
    http_.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.starts_with("/api/") && res.body.empty()) {
            const bool large = res.status == 413;
            // A form's body is bounded far lower by the HTTP library: a run is sent as plain text.
            const bool form = req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
            SendError(res, res.status, large ? "too-large" : "http",
                      !large ? "HTTP status " + std::to_string(res.status)
                      : form ? "the request is too large for a form: send the run as text/plain"
                             : "the request is too large");
        }
    });
    // Takes what escapes the handlers' own try blocks, such as an exception thrown while a run is
    // being checked.
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        SendError(res, 500, "internal", "the server failed");
    });
    if (!options_.site.empty() && !http_.set_mount_point("/", options_.site)) {
        error = "cannot serve the folder '" + options_.site + "'";
        return false;
    }
    // Both ways of binding end in one value: the port in use, or -1. Port 0 is thus printed below
    // as the port really given.
    int port = options_.port;
    if (port == 0) port = http_.bind_to_any_port(options_.host);
    else if (!http_.bind_to_port(options_.host, port)) port = -1;
    if (port <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        return false;
    }
    std::printf("zavok-scores: listening on http://%s:%d/\n", options_.host.c_str(), port);
    // Output to a pipe or file is buffered, and a program waiting for this line would not see it
    // without the flush.
    std::fflush(stdout);
    return true;
}

}  // namespace

int Serve(const ServerOptions& options) {
    // The signals are taken by one thread of ours; every other thread,
    // those the server starts included, has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads inherit the mask of the one that starts them, so this must come before the
    // ScoreServer is made and its pool with it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<RunStore> store = OpenRunStore(options.database, error);
    if (!store) {
        std::fprintf(stderr, "zavok-scores: %s\n", error.c_str());
        return 1;
    }
    ScoreServer server(options, std::move(store));
    if (!server.Start(error)) {
        std::fprintf(stderr, "zavok-scores: %s\n", error.c_str());
        return 1;
    }
    // Started only after Start succeeded, so the early returns above leave no thread to join.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    server.Run();
    // Stopped by a signal, or the listening socket failed: make sure the
    // waiter ends either way.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // If the waiter still sits in sigwait, the signal just sent wakes it. If it has already
    // finished, the handle stays valid until this join.
    waiter.join();
    std::printf("zavok-scores: stopped\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace zavok::scores
