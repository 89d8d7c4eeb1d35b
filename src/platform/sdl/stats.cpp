/*
 * Records what each frame costs and turns the records into a text report. The constructor starts
 * the clocks; Presented closes a frame's record and zeroes the drawing counts, and Resumed
 * restarts the work clocks after the sleep. FrameBegins and FrameEnded act only at the two ends of
 * a requested stretch, where they note the clocks and the number of presents so far. Report then
 * writes the process's figures, lets ChooseFrames pick a range of frames and has ReportFrames
 * summarise that range.
 */
#include "platform/sdl/stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <ctime>
#include <string_view>

namespace zavok {

namespace {

// Nanoseconds in one 64-bit number; tv_sec is widened before the multiplication so that the
// product cannot overflow a narrower type.
std::int64_t Clock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// The p-th percentile (0..100) of a sorted list, nearest rank.
std::int64_t Percentile(const std::vector<std::int64_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    // Adding just under one before the cut rounds the rank up: of 10 values, p = 99 gives 9.9,
    // then rank 10, while p = 50 gives exactly 5 and stays 5. The clamp below keeps the rank
    // within 1 to the size, so p = 0 gives the smallest value.
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

void Line(std::string& o, const char* name, double value, const char* unit) {
    char b[128];
    std::snprintf(b, sizeof b, "%s %.3f %s\n", name, value, unit);
    o += b;
}

// A "Name:   123 kB" line of /proc/self/status, in KiB; 0 when missing.
long StatusKib(const std::string& status, const char* name) {
    // The newline before the name and the colon after it keep the search from matching inside a
    // longer name. The text passed in must therefore begin with a newline for its first line to be
    // found.
    const auto at = status.find(std::string("\n") + name + ":");
    if (at == std::string::npos) return 0;
    // The 2 skips that newline and colon; strtol passes over the blanks and stops at the unit.
    return std::strtol(status.c_str() + at + std::strlen(name) + 2, nullptr, 10);
}

}  // namespace


FrameStats::FrameStats() : start_(Clock(CLOCK_MONOTONIC)) {
    // The first frame has no Resumed before it, so its work is counted from here and includes the
    // start-up.
    workStart_ = start_;
    cpuStart_ = Clock(CLOCK_THREAD_CPUTIME_ID);
    // Room for 65536 frames up front, so that no reallocation falls inside a measured frame until
    // then.
    frames_.reserve(1 << 16);
}

// "FIRST:LAST", two frame numbers from 1, the first no later than the last.
void FrameStats::FrameBegins(std::int64_t frame) {
    // Frames count from 1, so 0 means that no stretch was asked for.
    if (frame != stretchFirst_ || stretchFirst_ == 0) return;
    // The number of presents so far is also the index of the next record. With 100 presents before
    // the stretch and 700 after it, its records are 100 to 699.
    stretchPresents_[0] = frames_.size();
    stretchWall_[0] = Clock(CLOCK_MONOTONIC);
    stretchCpu_[0] = Clock(CLOCK_PROCESS_CPUTIME_ID);
}

bool FrameStats::FrameEnded(std::int64_t frame) {
    if (frame != stretchLast_ || stretchLast_ == 0) return true;
    stretchPresents_[1] = frames_.size();
    stretchWall_[1] = Clock(CLOCK_MONOTONIC);
    stretchCpu_[1] = Clock(CLOCK_PROCESS_CPUTIME_ID);
    // Read after the clocks, so that the cost of reading stays out of the stretch's figures.
    std::ifstream f("/proc/self/status");
    const std::string status = "\n" + std::string(std::istreambuf_iterator<char>(f), {});
    stretchRssKib_ = StatusKib(status, "VmRSS");
    stretchAnonKib_ = StatusKib(status, "RssAnon");
    stretchPeakKib_ = StatusKib(status, "VmHWM");
    stretchDone_ = true;
    return false;
}

void FrameStats::Presented() {
    const std::int64_t now = Clock(CLOCK_MONOTONIC);
    if (firstPresent_ == 0) {
        firstPresent_ = now;
        firstPresentRealtime_ = Clock(CLOCK_REALTIME);
    }
    Frame f;
    f.work = now - workStart_;
    f.cpu = Clock(CLOCK_THREAD_CPUTIME_ID) - cpuStart_;
    // The first present has none before it, and its interval is stored as 0.
    f.interval = lastPresent_ ? now - lastPresent_ : 0;
    f.copies = copies_;
    f.switches = switches_;
    f.culled = culled_;
    frames_.push_back(f);
    lastPresent_ = now;
    copies_ = switches_ = culled_ = 0;
    // Forgetting the texture makes the next frame's first copy count as a change, even when it
    // uses the same texture.
    lastTexture_ = nullptr;
}

// Belongs after the pacing sleep; called earlier, it would let the sleep count as the next frame's
// work.
void FrameStats::Resumed() {
    workStart_ = Clock(CLOCK_MONOTONIC);
    cpuStart_ = Clock(CLOCK_THREAD_CPUTIME_ID);
}

std::string FrameStats::Report() const {
    std::string o;
    ReportProcess(o);
    std::size_t from = 1, span = 0;
    ChooseFrames(o, from, span);
    ReportFrames(o, from, span);
    return o;
}

// The whole run: start-up, wall and CPU time, memory, frames.
void FrameStats::ReportProcess(std::string& o) const {
    const std::int64_t now = Clock(CLOCK_MONOTONIC);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // User and system time of all the process's threads together, so the percentage below can pass
    // 100.
    const double cpuS = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                        static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    const double wallS = static_cast<double>(now - start_) / 1e9;
    char b[160];
    std::snprintf(b, sizeof b, "first_present_realtime_ns %lld\n", static_cast<long long>(firstPresentRealtime_));
    o += b;
    Line(o, "start_to_first_present_ms", firstPresent_ ? static_cast<double>(firstPresent_ - start_) / 1e6 : -1.0, "ms");
    Line(o, "run_wall_s", wallS, "s");
    Line(o, "process_cpu_s", cpuS, "s");
    Line(o, "process_cpu_percent_of_a_core", wallS > 0 ? 100.0 * cpuS / wallS : 0.0, "%");
    // Linux gives ru_maxrss in KiB, hence the single division.
    Line(o, "peak_rss_mib", static_cast<double>(ru.ru_maxrss) / 1024.0, "MiB");
    std::snprintf(b, sizeof b, "frames %zu\n", frames_.size());
    o += b;
}

// The busiest minute: the stretch asked for (with its own figures), or else
// the 3600 frames in a row with the most CPU time (the whole run when it is
// shorter). The first frame, start-up's, is left out.
void FrameStats::ChooseFrames(std::string& o, std::size_t& from, std::size_t& span) const {
    const std::size_t n = frames_.size() > 1 ? frames_.size() - 1 : 0;
    span = std::min<std::size_t>(3600, n);
    from = 1;
    if (stretchDone_) {
        // Record 0 holds the start-up and is dropped even when the stretch begins with it.
        from = std::max<std::size_t>(stretchPresents_[0], 1);
        span = stretchPresents_[1] > from ? stretchPresents_[1] - from : 0;
        const double wall = static_cast<double>(stretchWall_[1] - stretchWall_[0]) / 1e9;
        char b[160];
        std::snprintf(b, sizeof b, "stretch_frames %lld to %lld\n", static_cast<long long>(stretchFirst_),
                      static_cast<long long>(stretchLast_));
        o += b;
        Line(o, "stretch_wall_s", wall, "s");
        Line(o, "stretch_cpu_percent_of_a_core",
             wall > 0 ? 100.0 * static_cast<double>(stretchCpu_[1] - stretchCpu_[0]) / 1e9 / wall : 0.0, "%");
        Line(o, "stretch_end_rss_mib", static_cast<double>(stretchRssKib_) / 1024.0, "MiB");
        Line(o, "stretch_end_rss_anon_mib", static_cast<double>(stretchAnonKib_) / 1024.0, "MiB");
        Line(o, "stretch_end_peak_rss_mib", static_cast<double>(stretchPeakKib_) / 1024.0, "MiB");
        return;
    }
    if (span == 0) return;
    // Starting best at -1 lets the first full window win even when its CPU sum is 0.
    std::int64_t sum = 0, best = -1;
    for (std::size_t i = 1; i <= n; ++i) {
        sum += frames_[i].cpu;
        // The sum slides along the records: with a span of 3600, i = 3601 adds record 3601 and
        // drops record 1, and a new best there sets `from` to 2. Equal sums keep the earlier
        // window.
        if (i > span) sum -= frames_[i - span].cpu;
        if (i >= span && sum > best) {
            best = sum;
            from = i - span + 1;
        }
    }
}

// The chosen frames' times and drawing.
void FrameStats::ReportFrames(std::string& o, std::size_t from, std::size_t span) const {
    std::vector<std::int64_t> work, cpu, interval;
    std::uint64_t copies = 0, switches = 0, culled = 0;
    std::uint32_t maxCopies = 0, maxSwitches = 0;
    for (std::size_t i = from; i < from + span; ++i) {
        const Frame& f = frames_[i];
        work.push_back(f.work);
        cpu.push_back(f.cpu);
        interval.push_back(f.interval);
        copies += f.copies;
        switches += f.switches;
        culled += f.culled;
        maxCopies = std::max(maxCopies, f.copies);
        maxSwitches = std::max(maxSwitches, f.switches);
    }
    // Each list is sorted on its own, so the medians of work and CPU time may come from different
    // frames. The sorting also puts the worst value last, where trio takes it.
    std::sort(work.begin(), work.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(interval.begin(), interval.end());
    char b[160];
    // `from` is at least 1, so an empty range prints an end one below its start instead of
    // wrapping round.
    std::snprintf(b, sizeof b, "busiest_frames %zu (frames %zu to %zu)\n", span, from, from + span - 1);
    o += b;
    const auto ms = [](std::int64_t ns) { return static_cast<double>(ns) / 1e6; };
    const auto trio = [&](const char* what, const std::vector<std::int64_t>& v) {
        std::string k = what;
        Line(o, (k + "_median_ms").c_str(), ms(Percentile(v, 50)), "ms");
        Line(o, (k + "_p99_ms").c_str(), ms(Percentile(v, 99)), "ms");
        Line(o, (k + "_worst_ms").c_str(), ms(v.empty() ? 0 : v.back()), "ms");
    };
    trio("frame_work", work);
    trio("frame_cpu", cpu);
    trio("present_interval", interval);
    // An empty range divides by 1, and the averages come out as 0.
    const double frames = span > 0 ? static_cast<double>(span) : 1.0;
    Line(o, "render_copies_per_frame", static_cast<double>(copies) / frames, "");
    Line(o, "render_copies_per_frame_max", maxCopies, "");
    Line(o, "texture_changes_per_frame", static_cast<double>(switches) / frames, "");
    Line(o, "texture_changes_per_frame_max", maxSwitches, "");
    Line(o, "culled_per_frame", static_cast<double>(culled) / frames, "");
}

bool FrameStats::Write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const std::string r = Report();
    const bool ok = std::fwrite(r.data(), 1, r.size(), f) == r.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It comes first
    // in the test so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace zavok
