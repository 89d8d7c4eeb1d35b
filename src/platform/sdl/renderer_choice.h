// Which renderer draws the window. OpenGL when the machine has a graphics
// chip behind it; SDL's own software renderer when OpenGL would only be a
// rasteriser running on the processor (llvmpipe and its kin), or when there
// is no OpenGL at all. On such machines the software renderer draws the
// game's small picture for a fraction of the processor time, and never loads
// Mesa and LLVM (some 80 MiB before the first picture).
//
// The question is asked in a child process before the window is made, so
// that whatever the OpenGL driver loads to answer it never enters the game's
// own process.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zavok {

enum class RendererChoice { Auto, OpenGL, Software };

// "auto", "opengl" or "software". False for anything else.
bool ParseRendererChoice(std::string_view name, RendererChoice& out);
const char* RendererChoiceName(RendererChoice choice);

// True when an OpenGL renderer string (GL_RENDERER) names a rasteriser that
// runs on the processor.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// What the child process found out: the OpenGL renderer's name, or why
// there is none.
struct GlProbeResult {
    bool haveGl = false;
    std::string renderer;  // GL_RENDERER when haveGl
    std::string error;     // why not, otherwise
};

// Finds out, in a child process, what OpenGL SDL would draw with here. Start
// it early (before SDL starts in this process: the child is a copy of this
// one and must not inherit a running SDL) and collect the answer when it is
// needed; the child's work runs beside the rest of the start-up.
class GlProbe {
public:
    GlProbe() = default;
    ~GlProbe();
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;

    void Start();
    bool Started() const { return pid_ > 0; }
    // Waits for the answer (at most `timeoutMs`; a child that does not answer
    // in time is ended and counts as no OpenGL).
    GlProbeResult Finish(int timeoutMs = 5000);

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The renderer to use and why, in words for `--version --verbose`.
struct RendererDecision {
    bool software = false;
    std::string reason;
};
// `probe` is read only for Auto.
RendererDecision DecideRenderer(RendererChoice choice, const GlProbeResult& probe);

}  // namespace zavok
