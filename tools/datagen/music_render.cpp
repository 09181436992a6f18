// Offline rendering of scores with FluidSynth and MP3 encoding with LAME.
// Both run single-threaded per track with fixed settings, so the bytes are the
// same on every run. Tracks render on parallel jobs; only the synths' set-up
// and tear-down take turns (see synthTurn).
#include <fluidsynth.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "datagen/asset_jobs.h"
#include "datagen/music_score.h"

namespace {

// Turns a score into audio samples, and samples into an MP3 file. The score's notes and controls
// are flattened into one time-ordered list of synth calls, and audio is rendered up to each call's
// frame before that call is made. Rendering runs on past the loop end so the ringing tail can be
// added back onto the start. The encoder then takes the interleaved result chunk by chunk, gathers
// its bytes in memory and writes the file once, after the header frame is filled in. Library
// failures that are checked surface as std::runtime_error.
constexpr double kTailSeconds = 8.0;  // what rings on past the loop end
constexpr double kPeakLevel = 0.89;   // about -1 dBFS

// Timed synth calls, in the order they must happen.
struct SynthCall {
    long frame;
    int order;  // note-offs before controls before note-ons at one frame
    int kind;   // 0 off, 1 control, 2 on
    // For notes, a is the key and b the velocity (0 on a note-off); for controls, a is the
    // controller and b its value.
    int channel, a, b;
};

std::vector<SynthCall> scheduleCalls(const Score& score) {
    std::vector<SynthCall> calls;
    // Times before the loop start are pulled to frame 0; 0.5 s becomes frame 22050.
    const auto frameOf = [](double t) { return long(std::lround(std::max(0.0, t) * kSampleRate)); };
    // A key struck again while it still sounds is released at the new
    // stroke: the synth has one voice state per key, and a late release
    // would silence the new note instead of the old.
    std::vector<NoteEvent> notes = score.notes;
    // Grouping by channel and key, then time, puts the next stroke of the same key directly after
    // each note, so the loop below only has to look one element ahead.
    std::stable_sort(notes.begin(), notes.end(), [](const NoteEvent& x, const NoteEvent& y) {
        if (x.channel != y.channel)
            return x.channel < y.channel;
        if (x.key != y.key)
            return x.key < y.key;
        return x.time < y.time;
    });
    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteEvent& n = notes[i];
        double end = n.time + n.duration;
        if (i + 1 < notes.size() && notes[i + 1].channel == n.channel &&
            notes[i + 1].key == n.key) {
            // A 1 s note at 0 s with the same key struck again at 0.6 s ends at frame 26460, where
            // the new stroke also starts; the order field then puts the release first.
            end = std::min(end, notes[i + 1].time);
        }
        calls.push_back({frameOf(n.time), 2, 2, n.channel, n.key, n.velocity});
        calls.push_back({frameOf(end), 0, 0, n.channel, n.key, 0});
    }
    for (const ControlEvent& c : score.controls) {
        calls.push_back({frameOf(c.time), 1, 1, c.channel, c.controller, c.value});
    }
    // Controls precede note-ons at one frame, so a note starts with the new setting. The stable
    // sort keeps controls at the same frame in score order, so the last one added wins.
    std::stable_sort(calls.begin(), calls.end(), [](const SynthCall& x, const SynthCall& y) {
        return x.frame != y.frame ? x.frame < y.frame : x.order < y.order;
    });
    return calls;
}

// Held while a synth is made, given its soundfont, or freed. The first
// new_fluid_synth of the process fills tables that every synth copies (its
// default modulators among them) and marks them filled before it starts, so
// a synth made meanwhile on another job started with some of them empty and
// rendered other bytes. The soundfont's samples are shared between synths
// through a cache of the library's, loaded and freed under this too.
std::mutex synthTurn;

struct SynthHandles {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~SynthHandles() {
        const std::lock_guard<std::mutex> lock(synthTurn);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

// Keeps FluidSynth's errors on stderr but drops its chatter about the
// soundfont's default modulators.
void logSynthMessage(int level, const char* message, void*) {
    // Lower levels are more severe in FluidSynth, so this passes errors and panics only.
    if (level <= FLUID_ERR)
        std::fprintf(stderr, "fluidsynth: %s\n", message);
}

// Linear gain of a level curve at a time; flat before the first point and
// after the last.
double levelAt(const std::vector<LevelPoint>& levels, double time) {
    if (levels.empty())
        return 1.0;
    double db = levels.front().gainDb;
    for (size_t i = 1; i < levels.size(); ++i) {
        const LevelPoint& a = levels[i - 1];
        const LevelPoint& b = levels[i];
        if (time >= b.time) {
            db = b.gainDb;
        } else if (time > a.time) {
            db = a.gainDb + (b.gainDb - a.gainDb) * (time - a.time) / (b.time - a.time);
            break;
        } else {
            break;
        }
    }
    return std::pow(10.0, db / 20.0);
}

}  // namespace

std::vector<float> renderScore(const Score& score, const std::string& soundFont) {
    SynthHandles h;
    std::unique_lock<std::mutex> setUp(synthTurn);
    fluid_set_log_function(FLUID_WARN, logSynthMessage, nullptr);
    fluid_set_log_function(FLUID_INFO, logSynthMessage, nullptr);
    fluid_set_log_function(FLUID_DBG, logSynthMessage, nullptr);
    h.settings = new_fluid_settings();
    fluid_settings_setnum(h.settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(h.settings, "synth.cpu-cores", 1);
    fluid_settings_setint(h.settings, "synth.polyphony", 512);
    fluid_settings_setint(h.settings, "synth.reverb.active", 1);
    fluid_settings_setint(h.settings, "synth.chorus.active", 1);
    fluid_settings_setnum(h.settings, "synth.gain", 0.5);
    fluid_settings_setnum(h.settings, "synth.reverb.room-size", 0.7);
    fluid_settings_setnum(h.settings, "synth.reverb.damp", 0.35);
    fluid_settings_setnum(h.settings, "synth.reverb.width", 0.9);
    fluid_settings_setnum(h.settings, "synth.reverb.level", 0.8);
    h.synth = new_fluid_synth(h.settings);
    if (!h.synth)
        throw std::runtime_error("FluidSynth could not start");
    if (fluid_synth_sfload(h.synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        throw std::runtime_error("cannot load the soundfont " + soundFont);
    }
    setUp.unlock();
    for (int channel = 0; channel < 16; ++channel) {
        if (channel != kDrumChannel)
            fluid_synth_program_change(h.synth, channel, score.programs[channel]);
        fluid_synth_cc(h.synth, channel, kReverb, 60);
        fluid_synth_cc(h.synth, channel, kChorus, 20);
    }

    const long loopFrames = long(std::lround(score.length * kSampleRate));
    const long totalFrames = loopFrames + long(kTailSeconds * kSampleRate);
    std::vector<float> left(totalFrames), right(totalFrames);
    long rendered = 0;
    const auto renderTo = [&](long frame) {
        frame = std::min(frame, totalFrames);
        while (rendered < frame) {
            const int count = int(std::min<long>(frame - rendered, 4096));
            fluid_synth_write_float(h.synth, count, left.data() + rendered, 0, 1,
                                    right.data() + rendered, 0, 1);
            rendered += count;
        }
    };
    for (const SynthCall& call : scheduleCalls(score)) {
        renderTo(call.frame);
        if (call.kind == 2)
            fluid_synth_noteon(h.synth, call.channel, call.a, call.b);
        else if (call.kind == 0)
            fluid_synth_noteoff(h.synth, call.channel, call.a);
        else
            fluid_synth_cc(h.synth, call.channel, call.a, call.b);
    }
    renderTo(totalFrames);

    // Fold the tail over the start, shape it by the level curve, then scale
    // it to its loudness or to a fixed peak.
    std::vector<float> out(size_t(loopFrames) * 2);
    for (long i = 0; i < loopFrames; ++i) {
        float l = left[i], r = right[i];
        for (long j = i + loopFrames; j < totalFrames; j += loopFrames) {
            l += left[j];
            r += right[j];
        }
        const float level = float(levelAt(score.levels, double(i) / kSampleRate));
        out[2 * i] = l * level;
        out[2 * i + 1] = r * level;
    }
    float peak = 1e-6f;
    for (float sample : out) peak = std::max(peak, std::fabs(sample));
    double gain = kPeakLevel / peak;
    if (score.loudness != 0) {
        const double toLoudness =
            std::pow(10.0, (score.loudness - integratedLoudness(out, kSampleRate)) / 20.0);
        gain = std::min(gain, toLoudness);
    }
    for (float& sample : out) sample *= float(gain);
    return out;
}

void encodeMp3(const std::string& path, const std::vector<float>& samples, int kbps) {
    lame_global_flags* lame = lame_init();
    if (!lame)
        throw std::runtime_error("LAME could not start");
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_brate(lame, kbps);
    lame_set_VBR(lame, vbr_off);
    lame_set_quality(lame, 3);
    lame_set_bWriteVbrTag(lame, 1);  // the header that makes playback gapless
    // Has to follow the setters and precede encoding, as it applies and checks the settings.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME rejected its settings");
    }
    const int frames = int(samples.size() / 2);
    // LAME's worst case for one call is 1.25 times the frames plus 7200 bytes; sizing for the
    // whole track more than covers each chunk.
    std::vector<unsigned char> mp3(size_t(1.25 * frames + 7200 + 16384));
    std::vector<unsigned char> file;
    constexpr int kChunk = 8192;
    for (int start = 0; start < frames; start += kChunk) {
        const int count = std::min(kChunk, frames - start);
        // The count is in frames while the pointer moves in floats, hence the factor 2. A result
        // of 0 is normal, as the encoder may hold input back.
        const int bytes = lame_encode_buffer_interleaved_ieee_float(
            lame, samples.data() + 2 * size_t(start), count, mp3.data(), int(mp3.size()));
        if (bytes < 0) {
            lame_close(lame);
            throw std::runtime_error("LAME failed while encoding " + path);
        }
        file.insert(file.end(), mp3.begin(), mp3.begin() + bytes);
    }
    const int flushed = lame_encode_flush(lame, mp3.data(), int(mp3.size()));
    if (flushed > 0)
        file.insert(file.end(), mp3.begin(), mp3.begin() + flushed);
    // The first frame was reserved for the header; fill it in now.
    std::vector<unsigned char> tag(8192);
    // The header describes the finished stream, so it is fetched after the flush but before the
    // encoder is closed.
    const size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    lame_close(lame);
    if (tagBytes > 0 && tagBytes <= file.size())
        std::copy(tag.begin(), tag.begin() + tagBytes, file.begin());
    writeBinaryFile(path, file.data(), file.size());
}
