// The chiptune renderer. A score names its voices (a band-limited pulse lead,
// a triangle bass, noise drums...), writes patterns of sixteenth-note steps
// for them, groups patterns into sections and plays the sections in order.
//
// Score words:
//   file NAME.ogg          output file
//   tempo BPM              the sixteenth must be a whole number of samples
//   quality Q              Vorbis VBR quality
//   lowpass KHZ            where the encoder cuts the top off (else its own
//                          choice for the quality)
//   voice NAME WAVE k v... WAVE is pulse, triangle, saw or drums; settings:
//                          duty, attack, decay, sustain, release, gap (seconds
//                          cut from the end of each note), vibrato DEPTH RATE
//                          DELAY, volume, pan, echo STEPS FEEDBACK MIX, arp
//                          STEPS (chord notes in turn, this many steps each),
//                          detune CENTS (a second oscillator on the other side),
//                          lowpass HZ, spread MS (the right side that much
//                          later than the left: width)
//   pattern NAME           followed by lines of step tokens: a note (C4, F#3,
//                          Bb5), a chord (A3:C4:E4), '-' holds, '.' rests;
//                          drum steps are letters k s h o c t (kick, snare,
//                          hat, open hat, crash, tom; capitals are accented);
//                          '|' marks bars for the reader and is skipped
//   section NAME VOICE=PATTERN[+/-SEMITONES][,PATTERN...] ...
//                          a voice plays its patterns in turn (each moved by
//                          its semitones), repeated to fill the section
//   song SECTION ...       the order of the loop
//
// The loop is exactly (steps x step) samples long. Everything that sounds
// past the end (releases, echoes) is mixed back into the start, so the loop
// joins without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "master.h"
#include "music.h"
#include "osc.h"
#include "text.h"

namespace sound {

namespace {

enum class Kind { Pulse, Triangle, Saw, Drums };

struct VoiceDef {
    std::string name;
    Kind kind = Kind::Pulse;
    double duty = 0.5;
    double attack = 0.003, decay = 0.2, sustain = 0.6, release = 0.05, gap = 0.01;
    double vibDepth = 0.0, vibRate = 5.5, vibDelay = 0.15;
    double volume = 0.2, pan = 0.0;
    int echoSteps = 0;
    double echoFeedback = 0.0, echoMix = 0.0;
    double arp = 0.0;
    double detune = 0.0;
    double lowpass = 0.0;
    double spread = 0.0;  // ms the right side lags the left: width without moving the voice
};

struct Token {
    enum Type { Note, Hold, Rest, Drum } type = Rest;
    std::vector<int> notes;  // MIDI numbers
    std::string drums;
};

struct Pattern {
    std::vector<Token> steps;
};

struct Piece {
    std::string pattern;
    int transpose = 0;
};

// What one voice plays in a section: pieces in turn, repeated to fill it.
struct Part {
    std::string voice;
    std::vector<Piece> pieces;
    int steps = 0;  // length of one pass through the pieces
};

struct Section {
    std::vector<Part> parts;
    int steps = 0;
};

// A stereo buffer that wraps around: writing past the end lands at the start.
struct Loop {
    std::vector<double> l, r;
    explicit Loop(std::size_t n) : l(n, 0.0), r(n, 0.0) {}
    void Add(long i, double left, double right) {
        const long n = static_cast<long>(l.size());
        const std::size_t k = static_cast<std::size_t>(((i % n) + n) % n);
        l[k] += left;
        r[k] += right;
    }
};

struct Score {
    std::string file;
    int tempo = 120;
    double quality = -0.1;
    double lowpassKhz = 0.0;
    std::vector<VoiceDef> voices;
    std::map<std::string, Pattern> patterns;
    std::map<std::string, Section> sections;
    std::vector<std::string> order;
};

int ParseNote(const std::string& w) {
    static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (w.size() < 2 || w[0] < 'A' || w[0] > 'G') return -1;
    int pc = kPitch[w[0] - 'A'];
    std::size_t i = 1;
    if (w[i] == '#') ++pc, ++i;
    else if (w[i] == 'b') --pc, ++i;
    if (i + 1 != w.size() || w[i] < '0' || w[i] > '9') return -1;
    return 12 * (w[i] - '0' + 1) + pc;
}

Token ParseToken(const std::string& path, const Line& l, const std::string& w) {
    Token t;
    if (w == "-") {
        t.type = Token::Hold;
        return t;
    }
    if (w == ".") return t;
    if (ParseNote(w.substr(0, w.find(':'))) >= 0) {
        t.type = Token::Note;
        std::size_t at = 0;
        while (at <= w.size()) {
            const std::size_t colon = std::min(w.find(':', at), w.size());
            const int n = ParseNote(w.substr(at, colon - at));
            if (n < 0) Fail(path, l.number, "bad chord " + w);
            t.notes.push_back(n);
            at = colon + 1;
        }
        return t;
    }
    if (w.find_first_not_of("ksohctKSOHCT") == std::string::npos) {
        t.type = Token::Drum;
        t.drums = w;
        return t;
    }
    Fail(path, l.number, "bad step " + w);
}

VoiceDef ParseVoice(const std::string& path, const Line& l) {
    if (l.words.size() < 3) Fail(path, l.number, "voice needs a name and a wave");
    VoiceDef v;
    v.name = l.words[1];
    const std::string& w = l.words[2];
    if (w == "pulse") v.kind = Kind::Pulse;
    else if (w == "triangle") v.kind = Kind::Triangle;
    else if (w == "saw") v.kind = Kind::Saw;
    else if (w == "drums") v.kind = Kind::Drums;
    else Fail(path, l.number, "unknown wave " + w);
    std::size_t i = 3;
    auto num = [&]() {
        if (i >= l.words.size()) Fail(path, l.number, "missing value");
        return ToNumber(path, l, l.words[i++]);
    };
    while (i < l.words.size()) {
        const std::string key = l.words[i++];
        if (key == "duty") v.duty = num();
        else if (key == "attack") v.attack = num();
        else if (key == "decay") v.decay = num();
        else if (key == "sustain") v.sustain = num();
        else if (key == "release") v.release = num();
        else if (key == "gap") v.gap = num();
        else if (key == "vibrato") {
            v.vibDepth = num();
            v.vibRate = num();
            v.vibDelay = num();
        } else if (key == "volume") v.volume = num();
        else if (key == "pan") v.pan = num();
        else if (key == "echo") {
            v.echoSteps = static_cast<int>(num());
            v.echoFeedback = num();
            v.echoMix = num();
        } else if (key == "arp") v.arp = num();
        else if (key == "detune") v.detune = num();
        else if (key == "lowpass") v.lowpass = num();
        else if (key == "spread") v.spread = num();
        else Fail(path, l.number, "unknown voice setting " + key);
    }
    return v;
}

Score Parse(const std::string& path, const std::vector<Line>& lines) {
    Score s;
    Pattern* open = nullptr;
    for (const Line& l : lines) {
        const std::string& key = l.words[0];
        const bool keyword = key == "file" || key == "tempo" || key == "quality" || key == "lowpass" || key == "voice" ||
                             key == "pattern" || key == "section" || key == "song";
        if (!keyword) {
            if (!open) Fail(path, l.number, "steps outside a pattern");
            for (const std::string& w : l.words)
                if (w != "|") open->steps.push_back(ParseToken(path, l, w));
            continue;
        }
        open = nullptr;
        if (l.words.size() < 2) Fail(path, l.number, key + " needs a value");
        if (key == "file") s.file = l.words[1];
        else if (key == "tempo") s.tempo = static_cast<int>(ToNumber(path, l, l.words[1]));
        else if (key == "quality") s.quality = ToNumber(path, l, l.words[1]);
        else if (key == "lowpass") s.lowpassKhz = ToNumber(path, l, l.words[1]);
        else if (key == "voice") s.voices.push_back(ParseVoice(path, l));
        else if (key == "pattern") open = &s.patterns[l.words[1]];
        else if (key == "section") {
            Section& sec = s.sections[l.words[1]];
            for (std::size_t i = 2; i < l.words.size(); ++i) {
                const std::string& w = l.words[i];
                const std::size_t eq = w.find('=');
                if (eq == std::string::npos) Fail(path, l.number, "expected VOICE=PATTERN: " + w);
                Part p;
                p.voice = w.substr(0, eq);
                std::size_t at = eq + 1;
                while (at <= w.size()) {
                    const std::size_t comma = std::min(w.find(',', at), w.size());
                    Piece piece;
                    piece.pattern = w.substr(at, comma - at);
                    const std::size_t sign = piece.pattern.find_first_of("+-");
                    if (sign != std::string::npos) {
                        piece.transpose = static_cast<int>(ToNumber(path, l, piece.pattern.substr(sign)));
                        piece.pattern.erase(sign);
                    }
                    p.pieces.push_back(piece);
                    at = comma + 1;
                }
                sec.parts.push_back(p);
            }
        } else {
            s.order.assign(l.words.begin() + 1, l.words.end());
        }
    }
    for (auto& [name, sec] : s.sections) {
        for (Part& p : sec.parts) {
            for (const Piece& piece : p.pieces) {
                auto it = s.patterns.find(piece.pattern);
                if (it == s.patterns.end() || it->second.steps.empty())
                    Fail(path, 0, "section " + name + ": no pattern " + piece.pattern);
                p.steps += static_cast<int>(it->second.steps.size());
            }
            sec.steps = std::max(sec.steps, p.steps);
            bool known = false;
            for (const VoiceDef& v : s.voices) known = known || v.name == p.voice;
            if (!known) Fail(path, 0, "section " + name + ": no voice " + p.voice);
        }
        for (const Part& p : sec.parts)
            if (sec.steps % p.steps != 0)
                Fail(path, 0, "section " + name + ": the part of " + p.voice + " does not divide the section");
        if (sec.steps % 16 != 0) Fail(path, 0, "section " + name + " is not whole bars");
    }
    for (const std::string& n : s.order)
        if (!s.sections.count(n)) Fail(path, 0, "song names unknown section " + n);
    if (s.file.empty() || s.order.empty()) Fail(path, 0, "a score needs a file and a song");
    return s;
}

double MidiHz(double midi) { return SemitoneHz(midi - 69.0); }

// One note of a melodic voice: envelope, vibrato, arpeggio, detuned twin.
void RenderNote(const VoiceDef& v, const std::vector<int>& notes, int transpose, long start, double gateSec,
                int rate, double step, Loop& out) {
    const double attack = std::max(v.attack, 0.001);
    const double gate = std::max(gateSec - v.gap, attack);
    const double release = std::max(v.release, 0.002);
    const long count = static_cast<long>(std::ceil((gate + release) * rate));
    const double gl = std::min(1.0, 1.0 - v.pan), gr = std::min(1.0, 1.0 + v.pan);
    const bool together = v.arp <= 0.0;
    const std::size_t oscs = together ? notes.size() : 1;
    const double voiceGain = v.volume / std::sqrt(static_cast<double>(oscs));
    const int twins = v.detune != 0.0 ? 2 : 1;
    const long lag = std::lround(v.spread * rate / 1000.0);

    std::vector<double> phase(oscs * 2, 0.0);
    double lp[2] = {0.0, 0.0};
    const double lpA = v.lowpass > 0.0 ? 1.0 - std::exp(-2.0 * kPi * v.lowpass / rate) : 1.0;
    // Level at the end of the gate, where the release starts from.
    auto held = [&](double t) {
        if (t < attack) return t / attack;
        return v.sustain + (1.0 - v.sustain) * std::exp(-(t - attack) / std::max(v.decay, 1e-4));
    };
    const double atGate = held(gate);
    for (long n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double env = t < gate ? held(t) : atGate * (1.0 - (t - gate) / release);
        if (env <= 0.0) continue;
        double vib = 0.0;
        if (v.vibDepth > 0.0 && t > v.vibDelay) {
            const double ramp = std::min(1.0, (t - v.vibDelay) / 0.15);
            vib = ramp * v.vibDepth * std::sin(2.0 * kPi * v.vibRate * (t - v.vibDelay));
        }
        double side[2] = {0.0, 0.0};
        for (std::size_t o = 0; o < oscs; ++o) {
            int note = notes[o];
            if (!together) note = notes[static_cast<std::size_t>(t / (v.arp * step / rate)) % notes.size()];
            for (int w = 0; w < twins; ++w) {
                const double cents = w == 0 ? 0.0 : v.detune;
                const double f = MidiHz(note + transpose + vib + cents / 100.0);
                const double dt = f / rate;
                double& p = phase[o * 2 + static_cast<std::size_t>(w)];
                double x = 0.0;
                switch (v.kind) {
                    case Kind::Pulse: x = Pulse(p, dt, v.duty); break;
                    case Kind::Triangle: x = Triangle(p); break;
                    case Kind::Saw: x = Saw(p, dt); break;
                    case Kind::Drums: break;
                }
                p += dt;
                if (p >= 1.0) p -= 1.0;
                side[w] += x;
            }
        }
        double a = side[0], b = twins == 2 ? side[1] : side[0];
        lp[0] += lpA * (a - lp[0]);
        lp[1] += lpA * (b - lp[1]);
        a = lp[0];
        b = lp[1];
        const double g = voiceGain * env / (twins == 2 ? 1.15 : 1.0);
        double left = g * gl * a, right = g * gr * a;
        // The detuned twin sits on the other side of the stereo picture.
        if (twins == 2) left = g * (gl * a + 0.35 * b), right = g * (gr * b + 0.35 * a);
        out.Add(start + n, left, 0.0);
        out.Add(start + n + lag, 0.0, right);
    }
}

// Drum hits: kick = falling sine, snare = noise with a tone, hats = differenced noise.
void RenderDrum(char d, const VoiceDef& v, long start, int rate, Lfsr& noise, Loop& out) {
    const bool accent = d >= 'A' && d <= 'Z';
    const char kind = static_cast<char>(accent ? d - 'A' + 'a' : d);
    const double vol = v.volume * (accent ? 1.25 : 1.0);
    double len = 0.2, pan = 0.0;
    // Kick and snare in the middle, the hats to one side, crash and toms to
    // the other, as a kit would stand.
    if (kind == 'h') len = 0.06, pan = 0.55;
    if (kind == 'o') len = 0.25, pan = 0.55;
    if (kind == 'c') len = 1.2, pan = -0.5;
    if (kind == 't') len = 0.3, pan = -0.4;
    const double gl = std::min(1.0, 1.0 - pan), gr = std::min(1.0, 1.0 + pan);
    const long count = static_cast<long>(len * rate);
    double phase = 0.0, prev = 0.0, lp = 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double fadeIn = std::min(1.0, t / 0.001);
        const double fadeOut = std::min(1.0, (len - t) / 0.005);
        double x = 0.0;
        if (kind == 'k') {
            const double f = 45.0 + 110.0 * std::exp(-t / 0.03);
            phase += f / rate;
            x = 1.0 * std::sin(2.0 * kPi * phase) * std::exp(-t / 0.09);
        } else if (kind == 't') {
            const double f = 80.0 + 60.0 * std::exp(-t / 0.05);
            phase += f / rate;
            x = 0.8 * std::sin(2.0 * kPi * phase) * std::exp(-t / 0.12);
        } else if (kind == 's') {
            phase += 185.0 / rate;
            const double nz = noise.Step();
            lp += 0.55 * (nz - lp);
            x = 0.55 * lp * std::exp(-t / 0.07) + 0.45 * std::sin(2.0 * kPi * phase) * std::exp(-t / 0.04);
        } else {
            const double nz = noise.Step();
            const double hp = nz - prev;
            prev = nz;
            const double tau = kind == 'h' ? 0.012 : kind == 'o' ? 0.07 : 0.35;
            x = 0.35 * hp * std::exp(-t / tau);
        }
        x *= vol * fadeIn * fadeOut;
        out.Add(start + n, gl * x, gr * x);
    }
}

// Ping-pong echo, taken around the loop so the repeats wrap into the start.
void AddEcho(const VoiceDef& v, long step, const Loop& dry, Loop& out) {
    const long n = static_cast<long>(dry.l.size());
    const long delay = v.echoSteps * step;
    double gain = v.echoMix;
    for (int tap = 1; gain > 0.01 && tap < 16; ++tap, gain *= v.echoFeedback) {
        const bool right = tap % 2 == 1;
        for (long i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            const double mono = 0.5 * (dry.l[k] + dry.r[k]) * gain;
            const long j = i + delay * tap;
            out.Add(j, right ? 0.15 * mono : mono, right ? mono : 0.15 * mono);
        }
    }
}

}  // namespace

Song RenderScore(const std::string& scorePath, const Levels& levels) {
    std::vector<Line> lines;
    if (!ReadLines(scorePath, lines)) Fail(scorePath, 0, "cannot read");
    const Score s = Parse(scorePath, lines);
    Song song;
    song.file = s.file;
    song.quality = s.quality;
    song.lowpassKhz = s.lowpassKhz;
    if ((song.rate * 60) % (s.tempo * 4) != 0) Fail(scorePath, 0, "the sixteenth is not a whole number of samples");
    const long step = song.rate * 60 / (s.tempo * 4);
    long totalSteps = 0;
    for (const std::string& n : s.order) totalSteps += s.sections.at(n).steps;
    const std::size_t frames = static_cast<std::size_t>(totalSteps * step);

    Loop mix(frames);
    for (const VoiceDef& v : s.voices) {
        Loop dry(frames);
        Lfsr noise(0x2D4B);
        long at = 0;  // step where the current section begins
        for (const std::string& secName : s.order) {
            const Section& sec = s.sections.at(secName);
            for (const Part& part : sec.parts) {
                if (part.voice != v.name) continue;
                for (int base = 0; base < sec.steps; base += part.steps) {
                    int offset = base;
                    for (const Piece& piece : part.pieces) {
                        const std::vector<Token>& tokens = s.patterns.at(piece.pattern).steps;
                        const int len = static_cast<int>(tokens.size());
                        for (int i = 0; i < len; ++i) {
                            const Token& tok = tokens[static_cast<std::size_t>(i)];
                            const long startSample = (at + offset + i) * step;
                            if (tok.type == Token::Drum) {
                                for (char d : tok.drums) RenderDrum(d, v, startSample, song.rate, noise, dry);
                            } else if (tok.type == Token::Note) {
                                int hold = 1;
                                while (i + hold < len && tokens[static_cast<std::size_t>(i + hold)].type == Token::Hold)
                                    ++hold;
                                RenderNote(v, tok.notes, piece.transpose, startSample,
                                           static_cast<double>(hold * step) / song.rate, song.rate,
                                           static_cast<double>(step), dry);
                            }
                        }
                        offset += len;
                    }
                }
            }
            at += sec.steps;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            mix.l[i] += dry.l[i];
            mix.r[i] += dry.r[i];
        }
        if (v.echoSteps > 0) AddEcho(v, step, dry, mix);
    }

    Master(mix.l, mix.r, song.rate, levels.musicLufs, levels.ceilingDb, song.left, song.right);
    return song;
}

}  // namespace sound
