// sound-meter: loudness, peaks, clipping, stereo width and spectrum of the
// game's sounds, or of what the game played (SDL's disk audio driver).
//   sound-meter [--raw s16|f32] [--from S] [--to S] [--reference FILE|LUFS] FILE...
// WAV and Ogg files are recognised by their name; --raw reads the disk
// driver's stereo 44 100 Hz stream. A mono sound is measured as it plays,
// on both sides. With a reference (a number, or a file whose integrated
// loudness is taken), each sound's loudest moment is also given relative to it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "audio_file.h"
#include "meter.h"

namespace {

struct Options {
    std::optional<meter::RawFormat> raw;
    double from = 0.0, to = 1e9;
    std::string reference;
    std::vector<std::string> files;
};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool Load(const Options& o, const std::string& path, meter::Audio& a) {
    std::string error;
    bool ok;
    if (o.raw) ok = meter::ReadRaw(path, *o.raw, 2, 44100, a, error);
    else if (EndsWith(path, ".ogg")) ok = meter::ReadOgg(path, a, error);
    else ok = meter::ReadWav(path, a, error);
    if (!ok) std::fprintf(stderr, "sound-meter: %s\n", error.c_str());
    else a = meter::Cut(meter::AsStereo(a), o.from, o.to);
    return ok;
}

void Report(const std::string& name, const meter::Audio& a, std::optional<double> reference) {
    const meter::Signal s = a.View();
    const double seconds = static_cast<double>(s.Frames()) / a.rate;
    const double loudest = meter::MaxMomentary(s);
    const meter::Clipping clip = meter::FullScale(s, 32767.0 / 32768.0);
    const meter::Spectrum spec = meter::PowerSpectrum(s);
    std::printf("%s: %.2f s\n", name.c_str(), seconds);
    std::printf("  integrated %.1f LUFS, loudest 400 ms %.1f LUFS", meter::Integrated(s), loudest);
    if (reference) std::printf(" (%+.1f LU against %.1f)", loudest - *reference, *reference);
    std::printf("\n  true peak %.2f dBTP, sample peak %.2f dBFS\n", meter::Db(meter::TruePeak(s)),
                meter::Db(meter::SamplePeak(s)));
    std::printf("  at full scale %.2f %% of samples, longest run %.1f ms, in %.2f %% of 10 ms windows\n",
                s.samples.empty() ? 0.0 : 100.0 * static_cast<double>(clip.samples) / static_cast<double>(s.samples.size()),
                1000.0 * static_cast<double>(clip.longestRun) / a.rate,
                clip.windows ? 100.0 * static_cast<double>(clip.windowsClipped) / static_cast<double>(clip.windows) : 0.0);
    std::printf("  left/right correlation %.3f\n", meter::Correlation(s));
    std::printf("  energy: 95 %% below %.0f Hz; below 662 Hz %.1f %%; 1-5 kHz %.1f %%\n", spec.Below(0.95),
                100.0 * spec.Share(0.0, 662.0), 100.0 * spec.Share(1000.0, 5000.0));
    std::printf("  the top, against the whole (dB): 12-14 kHz %.0f, 14-16 kHz %.0f, 16-18 kHz %.0f, 18-20 kHz %.0f\n",
                meter::Db(std::sqrt(spec.Share(12000.0, 14000.0))), meter::Db(std::sqrt(spec.Share(14000.0, 16000.0))),
                meter::Db(std::sqrt(spec.Share(16000.0, 18000.0))), meter::Db(std::sqrt(spec.Share(18000.0, 20000.0))));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--raw" && hasValue) {
            const std::string f = argv[++i];
            if (f != "s16" && f != "f32") break;
            o.raw = f == "s16" ? meter::RawFormat::S16 : meter::RawFormat::F32;
        } else if (arg == "--from" && hasValue) o.from = std::atof(argv[++i]);
        else if (arg == "--to" && hasValue) o.to = std::atof(argv[++i]);
        else if (arg == "--reference" && hasValue) o.reference = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            o.files.clear();
            break;
        } else o.files.push_back(arg);
    }
    if (o.files.empty()) {
        std::fprintf(stderr, "usage: sound-meter [--raw s16|f32] [--from S] [--to S] [--reference FILE|LUFS] FILE...\n");
        return 2;
    }
    std::optional<double> reference;
    if (!o.reference.empty()) {
        char* end = nullptr;
        const double v = std::strtod(o.reference.c_str(), &end);
        if (end && *end == '\0') reference = v;
        else {
            meter::Audio ref;
            Options whole;  // the reference is measured whole, as a file of its kind
            if (!Load(whole, o.reference, ref)) return 1;
            reference = meter::Integrated(ref.View());
        }
    }
    int status = 0;
    for (const std::string& f : o.files) {
        meter::Audio a;
        if (!Load(o, f, a)) {
            status = 1;
            continue;
        }
        Report(f, a, reference);
    }
    return status;
}
