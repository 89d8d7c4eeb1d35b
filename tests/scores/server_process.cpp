/*
 * Spawns a score server as a child process for a test and talks HTTP to it. The constructor sends
 * the child's stdout and stderr into one pipe and reads it until the printed address gives the
 * port. Without that port the object counts as not running, so tests check that before they make a
 * client. Stop signals the child, reaps it and adds the output still in the pipe to what was read
 * at the start.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace zavok::testing {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string GoldenReplay(const std::string& name) {
    return ReadText(std::filesystem::path(ZAVOK_SOURCE_DIR) / "tests/replays" / name);
}

ScratchDir::ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("zavok-scores-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
    // Port 0 lets the system pick a free port, so two servers can run side by side. The insert
    // must come before argv is filled, because argv holds pointers into these strings.
    args.insert(args.begin(), {ZAVOK_SCORES_BIN, "--listen", "127.0.0.1:0"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies dup2 makes on 1
    // and 2 stay open there.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end left open, a child that dies early would never show as end of
    // file, and the loop below would wait its full minute.
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    // The first line gives the port: "zavok-scores: listening on http://127.0.0.1:PORT/".
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string mark = "127.0.0.1:";
    while (std::chrono::steady_clock::now() < cap) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[512];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<std::size_t>(n));
        const std::size_t at = output_.find(mark);
        // The slash shows that the port is complete: a read may end in the middle of the number,
        // and stoi would take the part for the whole.
        if (at != std::string::npos && output_.find('/', at) != std::string::npos) {
            port_ = std::stoi(output_.substr(at + mark.size()));
            break;
        }
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (out_ >= 0) close(out_);
}

httplib::Client ServerProcess::Client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(30);
    c.set_read_timeout(120);
    c.set_write_timeout(60);
    return c;
}

int ServerProcess::Stop(int signal, std::chrono::seconds cap) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    const auto until = std::chrono::steady_clock::now() + cap;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    char buf[4096];
    ssize_t n;
    // The drain must not block if another process still holds the write end.
    fcntl(out_, F_SETFL, O_NONBLOCK);
    while ((n = read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<std::size_t>(n));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

httplib::Result PostRun(httplib::Client& client, const std::string& body, const std::string& name,
                        const httplib::Headers& headers) {
    return client.Post(("/api/runs?name=" + httplib::detail::encode_query_param(name)).c_str(), headers, body,
                       "text/plain");
}

}  // namespace zavok::testing
