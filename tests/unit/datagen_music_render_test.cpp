// The generator's score rendering: note names, a key struck again while it
// still sounds, and what rings past the loop's end coming back at its start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datagen/music_score.h"

namespace {

// RMS of both channels between two times.
double loudness(const std::vector<float>& samples, double from, double to) {
    const size_t begin = size_t(from * kSampleRate) * 2, end = size_t(to * kSampleRate) * 2;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - begin));
}

Score pianoScore(double length) {
    Score score;
    score.length = length;
    score.programs[0] = kPiano;
    return score;
}

}  // namespace

TEST(DatagenScore, NoteNamesGiveMidiKeys) {
    const struct {
        const char* name;
        int key;
    } table[] = {{"C4", 60},  {"A4", 69},  {"F#5", 78}, {"Bb2", 46},
                 {"C#6", 85}, {"Eb4", 63}, {"B1", 35}};
    for (const auto& row : table) EXPECT_EQ(keyOf(row.name), row.key) << row.name;
    EXPECT_EQ(keysOf("D3 A3 F#4"), (std::vector<int>{50, 57, 66}));
}

TEST(DatagenScore, MelodyLinesAdvanceByTheirBeatsAndRestsAreSilent) {
    Score score = pianoScore(10);
    const double end = score.melody(1.0, 0.5, 0, "C4:1 r:2 E4:0.5", 80, 1.0);
    EXPECT_DOUBLE_EQ(end, 1.0 + 0.5 * 3.5);
    ASSERT_EQ(score.notes.size(), 2u);
    EXPECT_DOUBLE_EQ(score.notes[1].time, 2.5);
    EXPECT_EQ(score.notes[1].key, 64);
}

TEST(DatagenRender, AKeyStruckAgainSoundsForItsWholeLength) {
    // The first stroke's release falls inside the second note; the second
    // must still sound after it.
    Score score = pianoScore(4.0);
    score.note(0.0, 2.0, 0, keyOf("A3"), 100);
    score.note(1.0, 2.6, 0, keyOf("A3"), 100);
    const std::vector<float> samples = renderScore(score, FOUNTAIN_SOUNDFONT);
    ASSERT_EQ(samples.size(), size_t(4 * kSampleRate) * 2);
    EXPECT_GT(loudness(samples, 2.5, 3.4), 0.1 * loudness(samples, 1.0, 1.5));
}

TEST(DatagenRender, WhatRingsPastTheEndComesBackAtTheStart) {
    Score score = pianoScore(10.0);
    score.note(9.8, 2.0, 0, keyOf("C3"), 110);  // sounds on past the loop's end
    const std::vector<float> samples = renderScore(score, FOUNTAIN_SOUNDFONT);
    ASSERT_EQ(samples.size(), size_t(10 * kSampleRate) * 2);
    const double atEnd = loudness(samples, 9.9, 10.0);
    const double atStart = loudness(samples, 0.0, 0.1);
    EXPECT_GT(atStart, 0.3 * atEnd);
    // Nothing sounds between the folded-back ring and the stroke.
    EXPECT_LT(loudness(samples, 8.5, 9.7), 1e-4 * atEnd);
}

namespace {

// Stereo sine of a peak amplitude, both channels alike, with silence after.
std::vector<float> sineTone(double hz, double amplitude, double seconds, double silence = 0) {
    std::vector<float> samples(size_t((seconds + silence) * kSampleRate) * 2, 0.0f);
    for (size_t i = 0; i < size_t(seconds * kSampleRate); ++i) {
        const float v = float(amplitude * std::sin(2 * 3.141592653589793 * hz * i / kSampleRate));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    return samples;
}

}  // namespace

TEST(DatagenLoudness, ReferenceTonesReadTheirLevelAndSilenceIsGatedOut) {
    // A 1 kHz stereo sine reads its peak level in dBFS as LUFS; K-weighting
    // lifts high tones and cuts the lowest (by what ffmpeg's meter reads for
    // the same tones). A tone's end only dents the gated blocks a little.
    const struct {
        double hz, amplitudeDb, silence, expected, tolerance;
    } table[] = {
        {1000, -23, 0, -23.0, 0.05}, {1000, -10, 0, -10.0, 0.05}, {1000, -30, 6, -30.0, 0.15},
        {10000, -23, 0, -19.6, 0.2}, {100, -23, 0, -24.8, 0.2},   {25, -23, 0, -34.1, 0.2},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.hz << " Hz at " << row.amplitudeDb << " dBFS");
        const std::vector<float> tone =
            sineTone(row.hz, std::pow(10.0, row.amplitudeDb / 20.0), 6.0, row.silence);
        EXPECT_NEAR(integratedLoudness(tone, kSampleRate), row.expected, row.tolerance);
    }
}

TEST(DatagenLoudness, ATrackIsLevelledToItsLoudnessAndShapedByItsLevelCurve) {
    Score score = pianoScore(8.0);
    for (int k = 0; k < 16; ++k) score.note(k * 0.5, 0.5, 0, keyOf("C4") + (k % 5) * 2, 90);
    score.loudness = -24.0;
    score.levels = {{0, -12}, {4, -12}, {4.01, 0}};
    const std::vector<float> samples = renderScore(score, FOUNTAIN_SOUNDFONT);
    EXPECT_NEAR(integratedLoudness(samples, kSampleRate), -24.0, 0.05);
    // The first half was held 12 dB down.
    const double quiet = loudness(samples, 1.0, 3.5), loud = loudness(samples, 5.0, 7.5);
    EXPECT_NEAR(20 * std::log10(loud / quiet), 12.0, 2.0);
}
