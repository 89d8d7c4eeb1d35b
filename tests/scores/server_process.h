// A real zavok-scores process on 127.0.0.1, on a port of its choosing, and
// the files the tests send it.
#pragma once
#include <httplib.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zavok::testing {

// Reads a whole file; empty when it cannot.
std::string ReadText(const std::filesystem::path& file);

// A golden replay of tests/replays.
std::string GoldenReplay(const std::string& name);

// A fresh folder under the system's temporary one, removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ServerProcess {
public:
    // Starts zavok-scores with these options (--listen is added) and waits,
    // by the clock, for the line that gives its port. Check Running().
    explicit ServerProcess(std::vector<std::string> args);
    ~ServerProcess();  // SIGKILL if it still runs
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    // A client with patient timeouts (a loaded machine).
    httplib::Client Client() const;

    // Sends a signal and waits for the exit; the exit status, or -1 for a
    // death by signal (or no exit within the cap).
    int Stop(int signal = SIGTERM, std::chrono::seconds cap = std::chrono::seconds(60));
    const std::string& Output() const { return output_; }  // what it printed

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string output_;
};

// POST /api/runs with `body` under `name`.
httplib::Result PostRun(httplib::Client& client, const std::string& body, const std::string& name,
                        const httplib::Headers& headers = {});

}  // namespace zavok::testing
