/*
 * Asks a forked child which OpenGL renderer SDL gets, and turns its one-line answer into a choice
 * between OpenGL and software drawing. Start keeps the child's pid and the read end of a pipe; the
 * child writes "R name" or "E why" with a newline; Finish reads that, reaps the child and fills
 * the GlProbeResult that DecideRenderer weighs. A pid_ above 0 means a question is open, and
 * Finish closes it, so each successful Start yields one real answer.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zavok {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A newline ends the answer on the pipe, so none may stand inside an error or a name.
std::string OneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// In the child: SDL's video, a hidden OpenGL window and its context, and
// the renderer's name. "R name" or "E why".
std::string AskOpenGl() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return "E " + OneLine(SDL_GetError());
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return "E " + OneLine(SDL_GetError());
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return "E " + OneLine(SDL_GetError());
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time through SDL; the call needs the context just created, which SDL has
    // made current.
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    if (!name) return "E the OpenGL context names no renderer";
    return "R " + OneLine(reinterpret_cast<const char*>(name));
}

// A write may take only part of the text, so it resumes at `done`. Any failure but an interruption
// gives up silently; the parent then sees an answer without its newline.
void WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

// `out` keeps its old value when the name is unknown.
bool ParseRendererChoice(std::string_view name, RendererChoice& out) {
    if (name == "auto") out = RendererChoice::Auto;
    else if (name == "opengl") out = RendererChoice::OpenGL;
    else if (name == "software") out = RendererChoice::Software;
    else return false;
    return true;
}

const char* RendererChoiceName(RendererChoice choice) {
    switch (choice) {
        case RendererChoice::Auto: return "auto";
        case RendererChoice::OpenGL: return "opengl";
        case RendererChoice::Software: return "software";
    }
    return "auto";
}

// Matches anywhere in the name, whatever the case: "LLVMpipe (256 bits)" counts because it
// contains "llvmpipe".
bool IsSoftwareRasteriser(std::string_view glRenderer) {
    const std::string r = Lower(glRenderer);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer"})
        if (r.find(cpu) != std::string::npos) return true;
    return false;
}

// With no time allowed, a child still running is killed and reaped rather than waited for.
GlProbe::~GlProbe() {
    if (pid_ > 0) Finish(0);
}

void GlProbe::Start() {
    if (pid_ > 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // What waits in this process's output buffers must not be written twice
    // (the driver may flush the child's copy).
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        // The child: the driver's complaints are not the game's to print.
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        WriteAll(fds[1], AskOpenGl() + "\n");
        _exit(0);  // no exit handlers: they belong to the parent
    }
    // While the parent held a write end, read could not report the end of the pipe, and a crashed
    // child would be noticed only at the timeout.
    close(fds[1]);
    pid_ = pid;
    fd_ = fds[0];
}

GlProbeResult GlProbe::Finish(int timeoutMs) {
    GlProbeResult result;
    result.error = "the OpenGL question was never asked";
    if (pid_ <= 0) return result;
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // The time left shrinks with each round, so interruptions and partial reads do not extend
        // the wait. It is held at 0 because a negative timeout makes poll wait without limit.
        const int ready = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // out of time
        char buf[256];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the child has gone
        answer.append(buf, static_cast<std::size_t>(n));
        if (answer.find('\n') != std::string::npos) break;
    }
    close(fd_);
    fd_ = -1;
    // A child that is still busy (a driver that hangs) is ended; ours alone.
    int status = 0;
    // 0 means still running. Otherwise no signal is sent, as a reaped pid may already belong to
    // another process.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    // The final newline proves the answer is whole: "R llvmpipe\n" gives "llvmpipe", while a cut
    // "R llvm" counts as no answer.
    if (answer.size() > 2 && answer.back() == '\n') {
        answer.pop_back();
        if (answer.rfind("R ", 0) == 0) {
            result.haveGl = true;
            result.renderer = answer.substr(2);
            result.error.clear();
        } else {
            result.error = answer.substr(2);
        }
    } else {
        result.error = "no answer about OpenGL (the driver failed or took too long)";
    }
    return result;
}

RendererDecision DecideRenderer(RendererChoice choice, const GlProbeResult& probe) {
    switch (choice) {
        case RendererChoice::OpenGL: return {false, "opengl (asked for)"};
        case RendererChoice::Software: return {true, "software (asked for)"};
        case RendererChoice::Auto: break;
    }
    // Checked before the name, which is empty when there is no OpenGL and would pass for a
    // graphics chip.
    if (!probe.haveGl) return {true, "software (no OpenGL here: " + probe.error + ")"};
    if (IsSoftwareRasteriser(probe.renderer))
        return {true, "software (OpenGL here is " + probe.renderer + ", which draws on the processor)"};
    return {false, "opengl (" + probe.renderer + ")"};
}

}  // namespace zavok
