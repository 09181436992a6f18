// Score building helpers and the three music jobs.
#include "datagen/music_score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "datagen/asset_jobs.h"
#include "datagen/procedural_noise.h"

// Builds scores from events given in seconds or as note-name text, and runs the music jobs. Chords
// and melodies end in Score::note, which silently drops keys outside 0..127 and durations that are
// not positive, and lifts velocity to at least 1 because MIDI reads a note-on with velocity 0 as a
// release. Events are stored in call order; the renderer sorts them. Each job composes its score,
// renders it and encodes the result.
void Score::note(double time, double duration, int channel, int key, int velocity) {
    if (key < 0 || key > 127 || duration <= 0)
        return;
    notes.push_back({time, duration, channel, key, std::clamp(velocity, 1, 127)});
}

void Score::chord(double time, double duration, int channel, const std::vector<int>& keys,
                  int velocity) {
    for (int key : keys) note(time, duration, channel, key, velocity);
}

void Score::control(double time, int channel, int controller, int value) {
    controls.push_back({time, channel, controller, std::clamp(value, 0, 127)});
}

void Score::ramp(double start, double end, int channel, int controller, int from, int to) {
    // Rounding down makes steps 50 ms or longer: 0.12 s gives two steps of 60 ms, so 40 to 80
    // sends 40, 60, 80. The minimum of one step ensures both end values are sent.
    const int steps = std::max(1, int((end - start) / 0.05));
    for (int i = 0; i <= steps; ++i) {
        const double f = double(i) / steps;
        control(start + (end - start) * f, channel, controller,
                int(std::lround(from + (to - from) * f)));
    }
}

double Score::melody(double time, double beat, int channel, const std::string& line, int velocity,
                     double legato) {
    std::istringstream tokens(line);
    std::string token;
    while (tokens >> token) {
        if (token == "|")
            continue;
        const size_t colon = token.find(':');
        const std::string pitch = token.substr(0, colon);
        const double beats = colon == std::string::npos ? 1.0 : std::stod(token.substr(colon + 1));
        // Legato shortens only the sound, not the advance to the next token: "D5:1.5" at 0.5 s per
        // beat sounds for 0.7125 s at legato 0.95 and moves time on by 0.75 s.
        if (pitch != "r")
            note(time, beats * beat * legato, channel, keyOf(pitch), velocity);
        time += beats * beat;
    }
    return time;
}

int keyOf(const std::string& name) {
    // Semitones above the C of the same octave, which is why A and B come out highest.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty())
        throw std::runtime_error("empty note name");
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G')
        throw std::runtime_error("bad note name " + name);
    int key = kSteps[letter - 'A'];
    size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i)
        key += name[i] == '#' ? 1 : -1;
    // "Bb2" gives 11 - 1 + 12 * 3 = 46. std::stoi throws if the octave is missing, and accepts
    // "C-1" as key 0.
    const int octave = std::stoi(name.substr(i));
    return key + 12 * (octave + 1);
}

std::vector<int> keysOf(const std::string& names) {
    std::vector<int> keys;
    std::istringstream tokens(names);
    std::string token;
    while (tokens >> token) keys.push_back(keyOf(token));
    return keys;
}

int humanize(int velocity, int index, int spread) {
    // The remainder runs from 0 to 2 * spread, so subtracting spread centres it: a spread of 6
    // varies the velocity by -6 to +6 before clamping.
    const int offset = int(hashBits(uint64_t(index) * 2654435761u + uint64_t(velocity)) %
                           uint64_t(2 * spread + 1));
    return std::clamp(velocity + offset - spread, 1, 127);
}

namespace {

constexpr int kBitRate = 160;  // kbit/s

void writeTrack(const std::string& dataDir, const char* file, Score (*compose)()) {
    const Score score = compose();
    encodeMp3(prepareOutputPath(dataDir, file), renderScore(score, FOUNTAIN_SOUNDFONT), kBitRate);
}

const AssetJobRegistrar registrar([] {
    // The path stands both in the job record and in the write call; keep the two the same.
    registerAssetJob({"Music/Brennock - Opening Theme.mp3", 20.0, [](const std::string& dir) {
                          writeTrack(dir, "Music/Brennock - Opening Theme.mp3",
                                     composeOpeningTheme);
                      }});
    registerAssetJob({"Music/Ostravel - Drift.mp3", 18.0, [](const std::string& dir) {
                          writeTrack(dir, "Music/Ostravel - Drift.mp3", composeDrift);
                      }});
    registerAssetJob({"Music/Quenmar - Depths.mp3", 18.0, [](const std::string& dir) {
                          writeTrack(dir, "Music/Quenmar - Depths.mp3", composeDepths);
                      }});
});

}  // namespace
