// The camera never touches the generated models: the real timeline runs the
// whole show at a steady 1/60 s step, and in every frame the eye stays at
// least 0.3 from every triangle of the models of the current scene, and above
// the terrain in the island scene. (A GL test: the garden script clears the
// accumulation buffer when its slow motion ends.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "particles/fountains.h"
#include "support/image_fixtures.h"
#include "support/mp3_fixtures.h"
#include "support/placed_geometry.h"

namespace {

constexpr double kClearance = 0.3;
constexpr double kStep = 1.0 / 60.0;
constexpr double kCell = 1.0;

// Triangles bucketed by the grid cells their bounding boxes (grown by the
// clearance) cover, so each frame only measures the few near the eye.
class TriangleGrid {
  public:
    explicit TriangleGrid(const std::vector<WorldTriangle>& triangles) : triangles_(triangles) {
        for (size_t i = 0; i < triangles.size(); ++i) {
            const WorldTriangle& t = triangles[i];
            double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
            for (const WorldPoint& p : t.p) {
                double c[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k] - kClearance);
                    hi[k] = std::max(hi[k], c[k] + kClearance);
                }
            }
            for (int x = cell(lo[0]); x <= cell(hi[0]); ++x) {
                for (int y = cell(lo[1]); y <= cell(hi[1]); ++y) {
                    for (int z = cell(lo[2]); z <= cell(hi[2]); ++z) {
                        buckets_[{x, y, z}].push_back(i);
                    }
                }
            }
        }
    }
    // Nearest distance from p to a triangle, looked for within the clearance.
    double nearest(WorldPoint p) const {
        auto found = buckets_.find({cell(p.x), cell(p.y), cell(p.z)});
        double best = 1e9;
        if (found == buckets_.end()) {
            return best;
        }
        for (size_t i : found->second) {
            best = std::min(best, pointTriangleDistance(p, triangles_[i]));
        }
        return best;
    }

  private:
    static int cell(double v) { return static_cast<int>(std::floor(v / kCell)); }
    const std::vector<WorldTriangle>& triangles_;
    std::map<std::array<int, 3>, std::vector<size_t>> buckets_;
};

void addModel(std::vector<WorldTriangle>& out, const char* file, double scale, WorldPoint at,
              double rotation) {
    PlacedModel m =
        readPlacedModel(generatedDataPath(std::string("Models/") + file), scale, at, rotation);
    EXPECT_GT(m.faceCount, 0) << file;
    out.insert(out.end(), m.triangles.begin(), m.triangles.end());
}

// Terrain height under (x, z), bilinear between the samples, as the show
// lays the height map out (x = -38 + 0.15 X, z = -42 + 0.15 Z, y = -10.5 + 0.15 h).
class Terrain {
  public:
    explicit Terrain(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f) {
            heights_.resize(512 * 512);
            loaded_ = std::fread(heights_.data(), 1, heights_.size(), f) == heights_.size();
            std::fclose(f);
        }
    }
    bool loaded() const { return loaded_; }
    double height(double x, double z) const {
        double gx = std::clamp((x + 38.0) / 0.15, 0.0, 510.999);
        double gz = std::clamp((z + 42.0) / 0.15, 0.0, 510.999);
        int ix = static_cast<int>(gx), iz = static_cast<int>(gz);
        double fx = gx - ix, fz = gz - iz;
        auto h = [&](int a, int b) { return heights_[static_cast<size_t>(b) * 512 + a]; };
        double top = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * fx;
        double bottom = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * fx;
        return -10.5 + 0.15 * (top + (bottom - top) * fz);
    }

  private:
    std::vector<unsigned char> heights_;
    bool loaded_ = false;
};

}  // namespace

TEST(ModelClearance, EyeKeepsItsDistanceFromTheModelsThroughTheWholeShow) {
    std::vector<WorldTriangle> garden, island, mirror;
    addModel(garden, "spring2.3DS", 1.0, {0.07, 0, 0.21}, 180);
    addModel(garden, "gardendoor.3DS", 0.0008, {-0.2, 0.7, 19.6}, 90);
    for (double x : {-1.4, 1.4}) {
        addModel(garden, "lamp.3DS", 0.032, {x, 0, 14.8}, 0);
        addModel(garden, "lamp_lamp.3DS", 0.032, {x, 0, 14.8}, 0);
    }
    addModel(garden, "lampX5.3DS", 0.07, {-1.3, 11.7, 33}, 0);
    addModel(garden, "lampX5_lamps.3DS", 0.07, {-1.3, 11.7, 33}, 0);
    addModel(island, "rock+gras.3DS", 6.0, {0, 0, 0}, 0);
    addModel(island, "palme.3DS", 0.15, {0, 4.45, 0}, 0);
    addModel(mirror, "elf.3DS", 0.04, {0, 0, 0}, 0);
    const TriangleGrid grids[3] = {TriangleGrid(garden), TriangleGrid(island),
                                   TriangleGrid(mirror)};
    Terrain terrain(generatedDataPath("Models/Terrain.raw"));
    ASSERT_TRUE(terrain.loaded());

    // The show's own start-up for what the timeline touches: three playing,
    // paused tracks and the eight jets.
    ScratchDataDir scratch;
    resetProgramState();
    showDirector().reset();
    writeToneMp3("track.mp3", 0.5, 440, 660);
    MusicTrack* tracks[3];
    for (MusicTrack*& t : tracks) {
        t = new MusicTrack("track.mp3");
        t->play();
        t->togglePause();
    }
    g_musicTracks[0] = tracks[0];
    g_musicTracks[1] = tracks[1];
    g_musicTracks[2] = tracks[2];
    createFountains();

    double closest[3] = {1e9, 1e9, 1e9};
    double lowestAboveTerrain = 1e9;
    int frames = 0;
    for (int n = 0; n * kStep <= 279.9; ++n) {
        g_frameTiming.showTime = n * kStep;
        applyShowEvents(showDirector().step(g_frameTiming.showTime, kStep));
        if (showState().sceneMode == SceneId::kNone) {
            continue;
        }
        ++frames;
        WorldPoint eye{-showState().cameraX, -showState().cameraY, -showState().cameraZ};
        const int scene = static_cast<int>(showState().sceneMode);
        double d = grids[scene].nearest(eye);
        closest[scene] = std::min(closest[scene], d);
        EXPECT_GE(d, kClearance) << "show time " << g_frameTiming.showTime << " scene " << scene
                                 << " eye " << eye.x << "," << eye.y << "," << eye.z;
        if (showState().sceneMode == SceneId::kIsland) {
            double above = eye.y - terrain.height(eye.x, eye.z);
            lowestAboveTerrain = std::min(lowestAboveTerrain, above);
            EXPECT_GT(above, 0.0) << "show time " << g_frameTiming.showTime;
        }
    }
    // Distances beyond the grid's reach (one cell) are only known to be larger.
    for (int scene = 0; scene < 3; ++scene) {
        if (closest[scene] < kCell) {
            std::printf("scene %d: eye came within %.2f of a model\n", scene, closest[scene]);
        } else {
            std::printf("scene %d: eye never within %.1f of a model\n", scene, kCell);
        }
    }
    std::printf("%d frames; lowest eye over the terrain %.2f\n", frames, lowestAboveTerrain);
    EXPECT_GT(frames, 16000);
    deleteFountains();
    for (MusicTrack* t : tracks) {
        delete t;
    }
    g_musicTracks[0] = g_musicTracks[1] = g_musicTracks[2] = nullptr;
    resetProgramState();
    showDirector().reset();
}
