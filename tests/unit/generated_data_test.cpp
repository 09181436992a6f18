// The generated Data/ tree as the show reads it: formats, sizes and channel
// layouts, seamless tiles and loops, the height map's clearances, and music
// that is long enough, not silent and loops without a click.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datagen/image_writer.h"
#include "datagen/music_score.h"

namespace {

// The parent folder is fixed when the test is built, so the working folder doesn't matter.
std::string dataPath(const std::string& relative) {
    return std::string(FOUNTAIN_GENERATED_DATA_PARENT) + "/Data/" + relative;
}

// A file that can't be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frame numbers are padded to two digits: frame 3 is water/caust03.bmp.
std::string causticName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "water/caust%02d.bmp", frame);
    return name;
}

// Mean absolute channel difference between two pixels.
double pixelStep(const Image& image, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int c = 0; c < image.channels; ++c)
        sum += std::fabs(double(image.at(x0, y0)[c]) - image.at(x1, y1)[c]);
    return sum / image.channels;
}

// Images are square, so one size stands for both width and height.
struct ExpectedImage {
    std::string path;
    int size;
    int channels;
    std::string magic;  // first bytes of the file
};

std::vector<ExpectedImage> expectedImages() {
    std::vector<ExpectedImage> images = {
        {"Particles/foggrey.png", 32, 4, "\x89PNG"},
        {"Textures/Smashed Gray Marble.jpg", 512, 3, "\xff\xd8\xff"},
        {"Textures/drygrass.jpg", 512, 3, "\xff\xd8\xff"},
    };
    for (int frame = 0; frame < 32; ++frame) images.push_back({causticName(frame), 256, 3, "BM"});
    for (const char* face : {"front", "back", "right", "left", "top", "bottom"}) {
        images.push_back({std::string("Skybox/sky_") + face + ".jpg", 512, 3, "\xff\xd8\xff"});
        // The dusk sky's cloud sea is looked straight down on: finer faces.
        images.push_back({std::string("Skybox/") + face + ".jpg", 1024, 3, "\xff\xd8\xff"});
    }
    for (const char* face : {"ft", "bk", "lf", "rt", "up", "dn"}) {
        // The length is given because the text starts with a zero byte: without it the string
        // would be empty and match any file. In a TGA header these bytes mean no ID field, no
        // colour map and uncompressed true colour.
        images.push_back(
            {std::string("Skybox/grnplsnt") + face + ".tga", 512, 3, std::string("\0\0\2", 3)});
    }
    return images;
}

}  // namespace

TEST(GeneratedImages, HaveTheFormatSizeAndChannelLayoutTheShowReads) {
    for (const ExpectedImage& expected : expectedImages()) {
        SCOPED_TRACE(expected.path);
        const std::vector<unsigned char> bytes = readFile(dataPath(expected.path));
        // Covers the header bytes read below, up to offset 29.
        ASSERT_GT(bytes.size(), 64u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + expected.magic.size()),
                  expected.magic);
        if (expected.magic == "BM") {
            // The depth is a little-endian 16-bit field at offset 28, so bytes 24 and 0 give 24.
            EXPECT_EQ(bytes[28] | bytes[29] << 8, 24) << "bits per pixel";
        }
        if (expected.path.find(".tga") != std::string::npos) {
            // Byte 16 of a TGA header holds the pixel depth.
            EXPECT_EQ(bytes[16], 24) << "bits per pixel";
        }
        const Image image = loadImage(dataPath(expected.path));
        EXPECT_EQ(image.width, expected.size);
        EXPECT_EQ(image.height, expected.size);
        EXPECT_EQ(image.channels, expected.channels);
    }
}

TEST(GeneratedImages, ParticleSpriteIsASoftWhitePuffFadingToNothingAtTheRim) {
    const Image sprite = loadImage(dataPath("Particles/foggrey.png"));
    ASSERT_EQ(sprite.channels, 4);
    const int n = sprite.width;
    for (int corner : {0, n - 1}) {
        EXPECT_EQ(sprite.at(corner, 0)[3], 0);
        EXPECT_EQ(sprite.at(corner, n - 1)[3], 0);
    }
    // at() gives a pointer to the pixel's channels, with alpha at index 3.
    const uint8_t* centre = sprite.at(n / 2, n / 2);
    EXPECT_GT(centre[3], 200);
    for (int c = 0; c < 3; ++c) EXPECT_GT(centre[c], 200);
    // Alpha falls steadily from the centre to the rim along a row.
    for (int x = n / 2; x + 1 < n; ++x)
        EXPECT_LE(sprite.at(x + 1, n / 2)[3], sprite.at(x, n / 2)[3]);
}

namespace {

// The step across the wrap (last row to first, last column to first) against
// the steps between the rows and columns on either side of it.
double wrapStepOverNeighbourSteps(const Image& image) {
    // Used for rows and columns alike, so the image must be square.
    const int n = image.width;
    double wrap = 0, beside = 0;
    for (int i = 0; i < n; ++i) {
        // Two steps for each i: bottom row to top row, and right column to left column.
        wrap += pixelStep(image, i, n - 1, i, 0) + pixelStep(image, n - 1, i, 0, i);
        // Four steps, two on either side of each seam, halved to weigh the same as the two wrap
        // steps. A seamless tile therefore comes out near 1.
        beside += 0.5 * (pixelStep(image, i, n - 2, i, n - 1) + pixelStep(image, i, 0, i, 1) +
                         pixelStep(image, n - 2, i, n - 1, i) + pixelStep(image, 0, i, 1, i));
    }
    // With wrap steps averaging 6 levels and neighbouring ones 5, this is 1.2, within the 1.35
    // allowed for tiles. An image with no change at all along its border gives 0/0, a NaN that
    // fails either comparison.
    return wrap / beside;
}

}  // namespace

TEST(GeneratedImages, FloorTilesAndCausticFramesTileWithoutAVisibleEdge) {
    std::vector<std::string> tiles = {"Textures/Smashed Gray Marble.jpg", "Textures/drygrass.jpg"};
    for (int frame = 0; frame < 32; ++frame) tiles.push_back(causticName(frame));
    for (const std::string& path : tiles) {
        SCOPED_TRACE(path);
        EXPECT_LE(wrapStepOverNeighbourSteps(loadImage(dataPath(path))), 1.35);
    }
    // The measure does see an edge: a square cut out of a tile is no tile.
    for (const std::string& path : {tiles[0], tiles[1], tiles[2]}) {
        SCOPED_TRACE(path);
        const Image tile = loadImage(dataPath(path));
        // Five eighths of the width, 320 of 512 or 160 of 256, so the opposite edges of the cut
        // were never meant to meet.
        const int cut = tile.width * 5 / 8;
        Image part(cut, cut, tile.channels);
        for (int y = 0; y < cut; ++y) {
            for (int x = 0; x < cut; ++x) {
                std::copy(tile.at(x, y), tile.at(x, y) + tile.channels, part.at(x, y));
            }
        }
        EXPECT_GT(wrapStepOverNeighbourSteps(part), 1.5);
    }
}

TEST(GeneratedImages, CausticLoopFromLastFrameToFirstIsLikeAnyOtherStep) {
    std::vector<Image> frames;
    for (int frame = 0; frame < 32; ++frame)
        frames.push_back(loadImage(dataPath(causticName(frame))));
    std::vector<double> steps;
    for (int frame = 0; frame < 32; ++frame) {
        const Image& a = frames[frame];
        // The remainder pairs frame 31 with frame 0, so the last entry of steps is the loop's own
        // step.
        const Image& b = frames[(frame + 1) % 32];
        double sum = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            sum += std::fabs(double(a.pixels[i]) - b.pixels[i]);
        steps.push_back(sum / a.pixels.size());
    }
    const double loopStep = steps.back();
    // Taken out before the extremes are found, or the loop step would be measured against itself
    // and always pass.
    steps.pop_back();
    const double smallest = *std::min_element(steps.begin(), steps.end());
    const double largest = *std::max_element(steps.begin(), steps.end());
    EXPECT_GT(smallest, 1.0) << "the water should move from frame to frame";
    // With ordinary steps between 4 and 6 levels, the loop step may lie between 3.6 and 6.6. Too
    // small a step is also a fault, as the water would seem to stall.
    EXPECT_GE(loopStep, smallest * 0.9);
    EXPECT_LE(loopStep, largest * 1.1);
}

TEST(GeneratedImages, EachSkyShowsItsTimeOfDay) {
    struct Expect {
        std::string face;
        double minBrightness, maxBrightness;  // mean of r, g, b over the face
        bool bluish;                          // blue above red on average
    };
    const Expect table[] = {
        {"Skybox/sky_top.jpg", 2, 40, true},        // night
        {"Skybox/grnplsntup.tga", 120, 255, true},  // bright day
        {"Skybox/top.jpg", 20, 120, true},          // dusk zenith
        {"Skybox/bottom.jpg", 80, 220, false},      // warm cloud sea below the low sun
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.face);
        const Image image = loadImage(dataPath(e.face));
        double r = 0, g = 0, b = 0;
        // Steps through tightly packed r, g, b triples, so the faces in the table must have three
        // channels.
        for (size_t i = 0; i < image.pixels.size(); i += 3) {
            r += image.pixels[i];
            g += image.pixels[i + 1];
            b += image.pixels[i + 2];
        }
        const double count = image.pixels.size() / 3.0;
        const double brightness = (r + g + b) / (3 * count);
        EXPECT_GE(brightness, e.minBrightness);
        EXPECT_LE(brightness, e.maxBrightness);
        // Compared for equality, so a row with false demands that blue is not above red.
        EXPECT_EQ(b > r, e.bluish);
    }
}

namespace {

// Samples per side; at one byte each the file has 512 * 512 = 262144 bytes.
constexpr int kMapSize = 512;

// A height-map sample in world coordinates, with h the raw byte it came from. The order is x, z,
// y, which the braces in heightMapSamples rely on.
struct MapSample {
    double x, z, y;
    int h;
};

// The map must hold all 262144 bytes, as nothing is checked here; both tests assert the size
// first.
std::vector<MapSample> heightMapSamples(const std::vector<unsigned char>& map) {
    std::vector<MapSample> samples;
    for (int row = 0; row < kMapSize; ++row) {
        for (int column = 0; column < kMapSize; ++column) {
            const int h = map[size_t(row) * kMapSize + column];
            // Samples lie 0.15 apart, so x runs from -38 to 38.65 and z from -42 to 34.65. Bytes 0
            // to 255 give heights from -10.5 to 27.75, and byte 70 is height 0.
            samples.push_back({-38 + 0.15 * column, -42 + 0.15 * row, -10.5 + 0.15 * h, h});
        }
    }
    return samples;
}

}  // namespace

TEST(GeneratedHeightMap, LeavesRoomForTheCameraAndLightAndFramesTheIslandWithHills) {
    const std::vector<unsigned char> map = readFile(dataPath("Models/Terrain.raw"));
    ASSERT_EQ(map.size(), 262144u);
    // Starting values lie outside the possible heights, so the first sample in each zone replaces
    // them.
    double highestNear = -100, lowestRock = 100, highestRock = -100, highestFar = -100;
    for (const MapSample& s : heightMapSamples(map)) {
        // Distance from the world's origin. The zones overlap, as a sample within 5 is also within
        // 20, and nothing is asked of samples between 20 and 28.
        const double r = std::hypot(s.x, s.z);
        if (r <= 20)
            highestNear = std::max(highestNear, s.y);
        if (r <= 5) {
            lowestRock = std::min(lowestRock, s.y);
            highestRock = std::max(highestRock, s.y);
        }
        if (r >= 28)
            highestFar = std::max(highestFar, s.y);
    }
    // In raw bytes this allows at most 93, which is height 3.45; 94 would be 3.6.
    EXPECT_LT(highestNear, 3.5) << "camera circle and light path need clearance";
    EXPECT_GE(lowestRock, -0.75);
    EXPECT_LE(highestRock, 0.25);
    // Only the highest far sample is tested, so one hill that is tall enough will do. It needs a
    // byte from 170 to 243.
    EXPECT_GE(highestFar, 15.0);
    EXPECT_LE(highestFar, 26.0);
}

TEST(GeneratedHeightMap, IsSmoothWithoutStepsOrGridArtefacts) {
    const std::vector<unsigned char> map = readFile(dataPath("Models/Terrain.raw"));
    ASSERT_EQ(map.size(), 262144u);
    int steepest = 0;
    double curvature = 0;
    // The border is left out because each sample reads its neighbours on both sides.
    for (int row = 1; row + 1 < kMapSize; ++row) {
        for (int column = 1; column + 1 < kMapSize; ++column) {
            const auto h = [&](int c, int r) { return int(map[size_t(r) * kMapSize + c]); };
            // Looking right and down is enough, since the steps to the left and up belong to the
            // samples before. Four levels are 0.6 in height over a distance of 0.15.
            steepest = std::max({steepest, std::abs(h(column + 1, row) - h(column, row)),
                                 std::abs(h(column, row + 1) - h(column, row))});
            // Second difference along the row: an even slope of 10, 12, 14 adds 0, while a spike
            // of 10, 12, 10 adds 4. Slopes are therefore free and only jaggedness counts.
            curvature += std::abs(h(column + 1, row) + h(column - 1, row) - 2 * h(column, row));
        }
    }
    EXPECT_LE(steepest, 4) << "no cliffs between neighbouring samples";
    EXPECT_LT(curvature / ((kMapSize - 2.0) * (kMapSize - 2.0)), 0.6) << "no jagged noise";
}

namespace {

// The defaults double as the result of a failed decode: a rate of 0 fails the format check, and no
// samples means an empty track.
struct DecodedTrack {
    long rate = 0;
    int channels = 0;
    int bitrate = 0;             // kbit/s
    std::vector<short> samples;  // interleaved
};

DecodedTrack decodeTrack(const std::string& path) {
    DecodedTrack track;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return track;
    // Gapless decoding cuts off the silence an MP3 encoder adds at both ends. Without it the
    // length and the loop seam would be measured on padding.
    mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(handle, &track.rate, &track.channels, &encoding);
        // Clears the accepted formats so that the next call leaves just one: the file's own rate
        // and channels as 16-bit integers, which the cast to short below needs.
        mpg123_format_none(handle);
        mpg123_format(handle, track.rate, track.channels, MPG123_ENC_SIGNED_16);
        std::vector<unsigned char> buffer(65536);
        size_t done = 0;
        int result;
        // The last read can report the end and still deliver bytes, so done > 0 lets the body run
        // once more to keep them.
        while ((result = mpg123_read(handle, buffer.data(), buffer.size(), &done)) == MPG123_OK ||
               result == MPG123_NEW_FORMAT || done > 0) {
            const short* pcm = reinterpret_cast<const short*>(buffer.data());
            // done counts bytes: a full buffer of 65536 is 32768 shorts, or 16384 stereo frames.
            track.samples.insert(track.samples.end(), pcm, pcm + done / sizeof(short));
            // Ends the loop after that last partial buffer, or on an error.
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_frameinfo info;
        if (mpg123_info(handle, &info) == MPG123_OK)
            track.bitrate = info.bitrate;
        mpg123_close(handle);
    }
    // Needed whether or not the file opened, while closing belongs to the opened case.
    mpg123_delete(handle);
    return track;
}

}  // namespace

TEST(GeneratedMusic, TracksHaveTheirLengthFormatAndSoundAndLoopWithoutAClick) {
    struct Track {
        std::string file;
        double seconds;
    };
    const Track tracks[] = {{"Music/Brennock - Opening Theme.mp3", 100.0},
                            {"Music/Ostravel - Drift.mp3", 90.0},
                            {"Music/Quenmar - Depths.mp3", 90.0}};
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.file);
        const DecodedTrack track = decodeTrack(dataPath(t.file));
        // Asserted, not expected, because the code below divides by the rate and reads the samples
        // as stereo pairs.
        ASSERT_EQ(track.rate, 44100);
        ASSERT_EQ(track.channels, 2);
        EXPECT_GE(track.bitrate, 160);
        EXPECT_LE(track.bitrate, 192);
        const size_t frames = track.samples.size() / 2;
        EXPECT_NEAR(double(frames) / track.rate, t.seconds, 0.05);
        // Leaves ample room for the 20 ms windows at both ends.
        ASSERT_GT(frames, size_t(track.rate) * 4);

        double energy = 0;
        for (short s : track.samples) energy += double(s) * s;
        const double rms = std::sqrt(energy / track.samples.size()) / 32768.0;
        // 0.02 of full scale is about -34 dBFS.
        EXPECT_GT(rms, 0.02) << "not silent";

        // The jump from the last sample back to the first, against the
        // largest sample-to-sample step within 20 ms on either side of it: a
        // click stands out of its neighbourhood.
        for (int channel = 0; channel < 2; ++channel) {
            const auto at = [&](size_t frame) {
                return double(track.samples[2 * frame + channel]);
            };
            // A fiftieth of a second, 882 frames at 44100 Hz.
            const size_t window = size_t(track.rate) / 50;
            double largest = 0;
            for (size_t i = 1; i < window; ++i)
                largest = std::max(largest, std::fabs(at(i) - at(i - 1)));
            for (size_t i = frames - window; i < frames; ++i)
                largest = std::max(largest, std::fabs(at(i) - at(i - 1)));
            const double seam = std::fabs(at(0) - at(frames - 1));
            // If the largest nearby step is 400, the seam may jump by up to 500.
            EXPECT_LE(seam, 1.25 * largest) << "channel " << channel;
        }
    }
}

namespace {

std::vector<float> decodedAsFloat(const std::string& file) {
    const DecodedTrack track = decodeTrack(dataPath(file));
    std::vector<float> samples(track.samples.size());
    // Maps the 16-bit range onto -1 up to just below 1, the scale on which the loudness and peak
    // limits below are set.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = track.samples[i] / 32768.0f;
    return samples;
}

// Loudness of 3-second stretches starting every second (short-term loudness).
std::vector<double> shortTermLoudness(const std::vector<float>& samples) {
    std::vector<double> stretches;
    // Doubled because the samples are interleaved stereo; both stay even, so each stretch starts
    // on a left sample.
    const size_t window = size_t(3 * kSampleRate) * 2, step = size_t(kSampleRate) * 2;
    // The index of a stretch is its start in seconds, and a remainder too short for a full window
    // is dropped. A 90 s track gives 88 stretches, starting at 0 to 87 s.
    for (size_t start = 0; start + window <= samples.size(); start += step) {
        const std::vector<float> part(samples.begin() + start, samples.begin() + start + window);
        stretches.push_back(integratedLoudness(part, kSampleRate));
    }
    return stretches;
}

}  // namespace

TEST(GeneratedMusic, EachTrackIsAsLoudAsItsPictureIsBusy) {
    const std::vector<float> garden = decodedAsFloat("Music/Brennock - Opening Theme.mp3");
    const std::vector<float> island = decodedAsFloat("Music/Ostravel - Drift.mp3");
    const std::vector<float> mirror = decodedAsFloat("Music/Quenmar - Depths.mp3");
    // An empty track would give no stretches, and the largest of none can't be dereferenced.
    ASSERT_FALSE(garden.empty() || island.empty() || mirror.empty());

    // The island is the calmest picture: calmer than the garden overall and
    // never as loud as the garden's climax.
    EXPECT_NEAR(integratedLoudness(island, kSampleRate), -18.0, 1.0);
    const std::vector<double> gardenStretches = shortTermLoudness(garden);
    const std::vector<double> islandStretches = shortTermLoudness(island);
    const double gardenClimax = *std::max_element(gardenStretches.begin(), gardenStretches.end());
    EXPECT_LT(*std::max_element(islandStretches.begin(), islandStretches.end()), gardenClimax);

    // The mirror's track is loudest at the camera's closest pass of the
    // statue, 55 to 65 s into the scene, well above its opening and its end.
    const std::vector<double> mirrorStretches = shortTermLoudness(mirror);
    const auto loudest = std::max_element(mirrorStretches.begin(), mirrorStretches.end());
    // Half a window is added to get from start to middle: the stretch at index 58 covers 58 to 61
    // s, with its centre at 59.5.
    const double loudestCentre = double(loudest - mirrorStretches.begin()) + 1.5;
    // Allows 3 s on either side of the pass.
    EXPECT_GE(loudestCentre, 52.0);
    EXPECT_LE(loudestCentre, 68.0);
    // The last start, 86, covers 86 to 89 s and so still fits into a 90 s track.
    for (size_t start : {size_t(0), size_t(10), size_t(20), size_t(80), size_t(86)}) {
        SCOPED_TRACE(testing::Message() << "mirror track at " << start << " s");
        ASSERT_LT(start, mirrorStretches.size());
        // At least 4 dB below the loudest stretch: with that at -14, each of these must read under
        // -18.
        EXPECT_LT(mirrorStretches[start], *loudest - 4.0);
    }

    // No track comes near clipping (-1 dBFS on the decoded samples).
    for (const std::vector<float>* track : {&garden, &island, &mirror}) {
        float peak = 0;
        for (float s : *track) peak = std::max(peak, std::fabs(s));
        // 0.891 is 10 to the power of -1/20.
        EXPECT_LT(peak, 0.891f);
    }
}
