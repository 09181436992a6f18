// The generated scene models, read back from the generated Data/ tree with
// the show's reader and an independent one, and measured in world space
// under the scene's placements: counts, budgets, textures, determinism, and
// the fits the garden, island and mirror scenes rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "datagen/image_writer.h"
#include "modelgen/scene_models.h"
#include "models/model_data.h"
#include "support/image_fixtures.h"
#include "support/placed_geometry.h"

namespace {

using modelgen::ModelRecipe;

// Each file name serves both as the key into recipe() and as the file's name under Models/, so the
// spelling, including case, has to match both. The budget is inclusive.
struct Expected {
    const char* file;
    size_t triangleBudget;
};

// The budgets of the show's frame; the lamps and the gate have none fixed,
// these keep them modest.
const Expected kModels[] = {
    {"spring2.3DS", 12000}, {"gardendoor.3DS", 8000},   {"lamp.3DS", 2000}, {"lamp_lamp.3DS", 500},
    {"lampX5.3DS", 4000},   {"lampX5_lamps.3DS", 2000}, {"rock.3DS", 800},  {"rock+gras.3DS", 6000},
    {"palme.3DS", 1500},    {"elf.3DS", 20000},
};

// Builds every model on the first call and keeps them in a static map, so the returned reference
// stays valid for later calls. An unknown name makes at() throw instead of handing back an empty
// recipe.
const ModelRecipe& recipe(const std::string& file) {
    static std::map<std::string, ModelRecipe> recipes = [] {
        std::map<std::string, ModelRecipe> m;
        for (ModelRecipe& s : modelgen::buildSceneModels()) {
            // std::move is only a cast, so the file name is read as the key before the assignment
            // empties s.
            m[s.fileName] = std::move(s);
        }
        return m;
    }();
    return recipes.at(file);
}

// Takes only the placement from the recipe; the geometry comes from the generated file, so the fit
// tests measure what was written to disk, in world units.
PlacedModel placed(const std::string& file) {
    const ModelRecipe& s = recipe(file);
    const auto& p = s.placement;
    return readPlacedModel(generatedDataPath("Models/" + file), p.scale,
                           {p.position.x, p.position.y, p.position.z}, p.rotationYDegrees);
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which then fails the comparison with the
    // expected bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The counts `assimp info` prints for a file ("Vertices:", "Faces:").
std::map<std::string, long> assimpCounts(const std::string& path, bool raw) {
    // The quotes keep the shell from splitting the path, and -r asks for the import without
    // postprocessing. Error output joins the pipe, so it is read here and does not clutter the
    // test log.
    std::string command = "assimp info '" + path + "'" + (raw ? " -r" : "") + " 2>&1";
    std::map<std::string, long> counts;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return counts;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        long value = 0;
        char key[64];
        // The leading blank skips indentation and 63 leaves room for the terminator in key. Both
        // fields must match: "Faces: 12" stores 12 under "Faces", while a label of two words stops
        // at its blank and is passed over.
        if (std::sscanf(line, " %63[A-Za-z]: %ld", key, &value) == 2) {
            counts[key] = value;
        }
    }
    // pclose gives the command's wait status, which is 0 only when assimp ran and ended with
    // success.
    counts["exit"] = pclose(pipe);
    return counts;
}

// Vertices after assimp's join-identical-vertices step alone: the sum of the
// position counts of its XML dump.
long assimpJoinedVertexCount(const std::string& path) {
    // The dump has a relative name, so it lands in the working directory, and the next call
    // overwrites it.
    std::string command = "assimp dump '" + path + "' joined.xml -jiv > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        // No vertex count is negative, so a failed dump cannot pass the caller's comparison.
        return -1;
    }
    std::ifstream in("joined.xml");
    std::string line;
    long total = 0;
    while (std::getline(in, line)) {
        const std::string tag = "<Positions num=\"";
        size_t at = line.find(tag);
        if (at != std::string::npos) {
            // atol stops at the closing quote, so num="24" adds 24. The dump has one such element
            // for each mesh, hence the sum.
            total += std::atol(line.c_str() + at + tag.size());
        }
    }
    return total;
}

// Distance from the world's vertical axis; height plays no part.
double radius(WorldPoint p) {
    return std::hypot(p.x, p.z);
}

}  // namespace

TEST(GeneratedModels, ReadBackWithTheCountsWrittenAndWithinBudget) {
    for (const Expected& e : kModels) {
        SCOPED_TRACE(e.file);
        const ModelRecipe& s = recipe(e.file);
        PlacedModel m = placed(e.file);
        EXPECT_EQ(static_cast<size_t>(m.faceCount), s.triangleCount());
        size_t vertices = 0;
        for (const auto& piece : s.pieces) {
            vertices += piece.mesh.positions.size();
        }
        // Unused vertices are not written, so the file holds at most these.
        EXPECT_LE(static_cast<size_t>(m.vertexCount), vertices);
        // The upper bounds alone would accept an empty model.
        EXPECT_GT(m.vertexCount, 0);
        EXPECT_LE(static_cast<size_t>(m.faceCount), e.triangleBudget);
    }
}

TEST(GeneratedModels, AssimpAcceptsEveryFileWithTheSameCounts) {
    // A missing tool fails the test at once; it is not skipped.
    ASSERT_EQ(std::system("command -v assimp > /dev/null"), 0) << "assimp (assimp-utils) is needed";
    ScratchDataDir scratch;
    for (const Expected& e : kModels) {
        SCOPED_TRACE(e.file);
        std::string path = generatedDataPath(std::string("Models/") + e.file);
        PlacedModel ours = placed(e.file);
        // The raw import is compared first, then the one with assimp's default steps, so a step
        // that drops or adds faces shows up apart from a fault in the file itself.
        auto raw = assimpCounts(path, true);
        ASSERT_EQ(raw["exit"], 0);
        EXPECT_EQ(raw["Faces"], ours.faceCount);
        EXPECT_EQ(raw["Meshes"], static_cast<long>(ours.objectNames.size()));
        auto processed = assimpCounts(path, false);
        ASSERT_EQ(processed["exit"], 0);
        EXPECT_EQ(processed["Faces"], ours.faceCount);
        // Its 3DS import gives every face corner a vertex of its own; joined
        // again by position, normal (from the smoothing groups) and texture
        // coordinate they are the shared vertices of the file.
        EXPECT_EQ(assimpJoinedVertexCount(path), ours.vertexCount);
    }
}

TEST(GeneratedModels, EveryReferencedTextureExistsAsAPowerOfTwoImage) {
    for (const Expected& e : kModels) {
        for (const auto& material : recipe(e.file).materials) {
            // An empty name means the material has no texture, so there is no file to load.
            if (material.textureFile.empty()) {
                continue;
            }
            SCOPED_TRACE(material.textureFile);
            Image image = loadImage(generatedDataPath("Textures/" + material.textureFile));
            EXPECT_EQ(image.width, image.height);
            // A power of two has a single bit set: 256 & 255 is 0, but 96 & 95 is 64. The sides
            // are equal, so testing the width covers both.
            EXPECT_EQ(image.width & (image.width - 1), 0);
        }
    }
}

TEST(GeneratedModels, BytesAreTheSameOnEveryRun) {
    for (const Expected& e : kModels) {
        SCOPED_TRACE(e.file);
        // Encodes the recipe afresh in this process and compares it with the file that an earlier
        // run of the generator left, so anything in the output that varies between runs shows as a
        // difference.
        std::vector<uint8_t> again = modelgen::encodeTdsFile(recipe(e.file));
        EXPECT_EQ(again, fileBytes(generatedDataPath(std::string("Models/") + e.file)));
    }
    ScratchDataDir scratch;
    for (const auto& texture : modelgen::materialTextures()) {
        // Saving and comparing files, not pixels, puts the image writer under the same test as the
        // texture's own code.
        saveImage("again_" + texture.fileName, texture.make());
        EXPECT_EQ(fileBytes("again_" + texture.fileName),
                  fileBytes(generatedDataPath("Textures/" + texture.fileName)))
            << texture.fileName;
    }
}

TEST(GeneratedModels, MaterialTexturesTileWithoutSeams) {
    // Across the wrap the step between neighbours is no larger than inside.
    for (const auto& texture : modelgen::materialTextures()) {
        if (!texture.tiles) {
            continue;
        }
        SCOPED_TRACE(texture.fileName);
        Image img = texture.make();
        // Sum of the absolute differences of the first three channels of two pixels.
        auto diff = [&](int x0, int y0, int x1, int y1) {
            double d = 0;
            for (int c = 0; c < 3; ++c) {
                d += std::fabs(img.at(x0, y0)[c] - img.at(x1, y1)[c]);
            }
            return d;
        };
        double wrap = 0, inside = 0;
        int n = img.width;
        for (int i = 0; i < n; ++i) {
            // Compares the last column with the first and the last row with the first, the pairs
            // that meet when the texture repeats. The inside sum takes the two middle columns and
            // rows the same way: for n = 256, 255 against 0 and 127 against 128. Using n for both
            // axes relies on a square image.
            wrap += diff(n - 1, i, 0, i) + diff(i, n - 1, i, 0);
            inside += diff(n / 2 - 1, i, n / 2, i) + diff(i, n / 2 - 1, i, n / 2);
        }
        // The fixed part keeps nearly flat textures, whose inside sum is close to 0, from failing
        // on rounding. Each i adds two pixel pairs, so n * 6 allows 3 per pair, or one level in
        // each channel.
        EXPECT_LT(wrap, inside * 1.5 + n * 6.0);
    }
}

TEST(FountainFit, BasinRimsHoldTheTwoWaterDiscs) {
    PlacedModel f = placed("spring2.3DS");
    struct Basin {
        double water, inner, start, rimLow, rimHigh, rimRadius;
    };
    // water height, disc radius, ray start radius, rim top range, where to probe the rim
    const Basin basins[] = {{1.5, 1.75, 0.6, 1.55, 1.7, 1.8}, {2.32, 0.83, 0.45, 2.34, 2.45, 0.86}};
    for (const Basin& b : basins) {
        for (int i = 0; i < 24; ++i) {
            double a = 2 * 3.14159265358979 * i / 24;
            WorldPoint dir{std::cos(a), 0, std::sin(a)};
            // Probes just above and just below the water, so the wall has to meet the disc's edge
            // on both sides of the surface.
            for (double dy : {0.02, -0.02}) {
                // Starting off the axis and going outward, the ray cannot meet anything nearer the
                // middle than b.start.
                WorldPoint o{dir.x * b.start, b.water + dy, dir.z * b.start};
                double hit = rayHit(f.triangles, o, dir);
                ASSERT_GT(hit, 0.0);
                // dir is a radial unit vector, so the distance adds straight to the start radius:
                // 0.6 + 1.15 = 1.75 for the lower basin, where 1.70 to 1.76 is accepted.
                double r = b.start + hit;
                EXPECT_GE(r, b.inner - 0.05) << "water " << b.water << " angle " << i;
                EXPECT_LE(r, b.inner + 0.01) << "water " << b.water << " angle " << i;
            }
            WorldPoint top{dir.x * b.rimRadius, 6.0, dir.z * b.rimRadius};
            double down = rayHit(f.triangles, top, {0, -1, 0});
            ASSERT_GT(down, 0.0);
            // The ray drops from y = 6, so 6 minus its length is the height of the first surface
            // below: a drop of 4.4 means a rim at 1.6.
            EXPECT_GE(6.0 - down, b.rimLow);
            EXPECT_LE(6.0 - down, b.rimHigh);
        }
    }
}

TEST(FountainFit, NothingWideHighUpAndTheFinialBelowTheRisingLight) {
    PlacedModel f = placed("spring2.3DS");
    // Testing vertices is enough for the height limit, since the highest point of a flat triangle
    // is one of its corners.
    for (const auto& object : f.objectVertices) {
        for (const WorldPoint& p : object) {
            EXPECT_LT(p.y, 3.6);
            if (p.y > 3.0) {
                EXPECT_LE(radius(p), 1.0);
            }
        }
    }
    // The upper basin's underside clears the lower spouts.
    for (double r : {0.56, 0.7, 0.85}) {
        // The ray starts just above the lower spouts' height of 1.95, and the first surface over
        // it must lie above 2.05.
        double up = rayHit(f.triangles, {r, 1.96, 0.0}, {0, 1, 0});
        ASSERT_GT(up, 0.0);
        EXPECT_GT(1.96 + up, 2.05);
    }
}

TEST(FountainFit, SpoutsOpenWhereTheJetsLeaveAndTheirWaterFallsFree) {
    PlacedModel f = placed("spring2.3DS");
    // base is the jet's mean horizontal velocity, and its direction is also the way the mouth
    // faces, so it must not be zero. The water is followed down to just above floor, where its
    // distance from the axis must lie between landMin and landMax.
    struct Jet {
        WorldPoint origin, base;
        double floor, landMin, landMax;
    };
    const Jet jets[] = {
        {{0.5, 1.95, 0}, {0.3, 0, 0}, 1.45, 0.5, 0.95},
        {{-0.5, 1.95, 0}, {-0.3, 0, 0}, 1.45, 0.5, 0.95},
        {{0, 1.95, 0.5}, {0, 0, 0.3}, 1.45, 0.5, 0.95},
        {{0, 1.95, -0.5}, {0, 0, -0.3}, 1.45, 0.5, 0.95},
        {{0.4, 2.97, 0}, {0.15, 0, 0}, 2.3, 0.38, 0.8},
        {{-0.4, 2.97, 0}, {-0.15, 0, 0}, 2.3, 0.38, 0.8},
        {{0, 2.97, 0.4}, {0, 0, 0.15}, 2.3, 0.38, 0.8},
        {{0, 2.97, -0.4}, {0, 0, -0.15}, 2.3, 0.38, 0.8},
    };
    for (const Jet& j : jets) {
        WorldPoint d{j.base.x, 0, j.base.z};
        double len = std::hypot(d.x, d.z);
        d = {d.x / len, 0, d.z / len};
        // A mouth: geometry rings the jet's origin and none of it stands in
        // front of the opening.
        double nearest = 1e9;
        for (const auto& object : f.objectVertices) {
            for (const WorldPoint& p : object) {
                WorldPoint v{p.x - j.origin.x, p.y - j.origin.y, p.z - j.origin.z};
                double dist = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                nearest = std::min(nearest, dist);
                if (dist < 0.15) {
                    // The dot product with d tells how far a vertex stands in front of the
                    // opening; those behind it come out negative and pass.
                    EXPECT_LE(v.x * d.x + v.z * d.z, 0.003);
                }
            }
        }
        // Without this, a jet with no geometry near it would pass the check above with nothing
        // tested.
        EXPECT_LT(nearest, 0.06);
        // Water leaving forward and sideways falls into its basin untouched.
        for (int k = -6; k <= 6; ++k) {
            // Thirteen directions, from -90 to 90 degrees about the jet's heading in steps of 15.
            double a = k * 15.0 * 3.14159265358979 / 180.0;
            WorldPoint side{-d.z, 0, d.x};
            WorldPoint vel{j.base.x + 0.3 * (d.x * std::cos(a) + side.x * std::sin(a)), 0,
                           j.base.z + 0.3 * (d.z * std::cos(a) + side.z * std::sin(a))};
            // The start is moved slightly forward, so that the first ray does not meet the mouth's
            // own surface.
            WorldPoint p{j.origin.x + d.x * 0.001, j.origin.y, j.origin.z + d.z * 0.001};
            const double dt = 1.0 / 120.0;
            // Stopping a little above the floor keeps the landing itself from counting as an
            // obstacle. Gravity speeds the fall at every step, so the loop ends.
            while (p.y > j.floor + 0.015) {
                vel.y -= 2.0 * dt;
                WorldPoint step{vel.x * dt, vel.y * dt, vel.z * dt};
                double stepLen = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
                WorldPoint dir{step.x / stepLen, step.y / stepLen, step.z / stepLen};
                double hit = rayHit(f.triangles, p, dir);
                // rayHit is not told the length of the step, so only a hit within stepLen is a
                // collision; a farther one is left to later steps, and a negative result is a
                // miss.
                EXPECT_FALSE(hit >= 0.0 && hit < stepLen)
                    << "jet from " << j.origin.x << "," << j.origin.y << "," << j.origin.z;
                p = {p.x + step.x, p.y + step.y, p.z + step.z};
            }
            // For the first jet with k = 0 the speed is 0.3 + 0.3 = 0.6. Falling from 1.95 to
            // 1.465 takes about 0.7 s, so it lands near radius 0.5 + 0.42 = 0.92, inside 0.5 to
            // 0.95.
            EXPECT_GE(radius(p), j.landMin);
            EXPECT_LE(radius(p), j.landMax);
        }
    }
}

TEST(GardenFit, GateOpeningIsClearForTheFlyThrough) {
    PlacedModel gate = placed("gardendoor.3DS");
    // The opening around x = -0.2, from the ground to 2.8, on both sides of
    // the gate line.
    int touching = 0;
    for (const WorldTriangle& t : gate.triangles) {
        // Testing whole triangles also catches a large face that crosses the opening with all its
        // corners outside.
        bool inside = triangleTouchesBox(t, {-1.4, 0.0, 19.0}, {1.2, 2.8, 20.2});
        touching += inside ? 1 : 0;
        EXPECT_FALSE(inside) << gate.objectNames[t.object] << " at " << t.p[0].x << "," << t.p[0].y
                             << "," << t.p[0].z;
    }
    EXPECT_EQ(touching, 0);
    // The gate is really there: pillars and wall on both sides of the line.
    double left = rayHit(gate.triangles, {-0.2, 1.5, 19.6}, {-1, 0, 0});
    double right = rayHit(gate.triangles, {-0.2, 1.5, 19.6}, {1, 0, 0});
    // From x = -0.2, distances of 1.5 put the pillars' inner faces near -1.7 and 1.3, just outside
    // the box tested above.
    EXPECT_NEAR(left, 1.5, 0.05);
    EXPECT_NEAR(right, 1.5, 0.05);
    EXPECT_GT(rayHit(gate.triangles, {6.0, 1.0, 25.0}, {0, 0, -1}), 0.0);
    EXPECT_GT(rayHit(gate.triangles, {-6.0, 1.0, 25.0}, {0, 0, -1}), 0.0);
}

TEST(GardenFit, LampLightsSitAtTheGlows) {
    struct Placement {
        const char* file;
        WorldPoint position;
    };
    // The centre of the bounding box does not shift when one side has more vertices than the
    // other, as an average would.
    auto boxCentre = [](const std::vector<WorldPoint>& points) {
        WorldPoint lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (const WorldPoint& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        return WorldPoint{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    };
    auto near = [](WorldPoint a, WorldPoint b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                         (a.z - b.z) * (a.z - b.z));
    };
    // Both gate lamps come from one model at two positions.
    for (double x : {-1.4, 1.4}) {
        // The placement is given here by hand, because a recipe holds only one position and this
        // model is shown at two.
        PlacedModel glass =
            readPlacedModel(generatedDataPath("Models/lamp_lamp.3DS"), 0.032, {x, 0, 14.8}, 0);
        std::vector<WorldPoint> all;
        for (const auto& o : glass.objectVertices) {
            all.insert(all.end(), o.begin(), o.end());
        }
        EXPECT_LT(near(boxCentre(all), {x, 3.5, 14.8}), 0.05);
    }
    const WorldPoint glows[5] = {{0.85, 3.1, 10.7},
                                 {-0.15, 3.1, 9.8},
                                 {-1.1, 3.1, 10.7},
                                 {-0.15, 3.1, 11.7},
                                 {-0.15, 3.7, 10.7}};
    PlacedModel globes = placed("lampX5_lamps.3DS");
    // With exactly five globes, and glows much farther apart than twice the 0.05 tolerance, no
    // globe can serve two glows, so the loop below proves a one-to-one match.
    ASSERT_EQ(globes.objectVertices.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        double best = 1e9;
        for (const auto& o : globes.objectVertices) {
            best = std::min(best, near(boxCentre(o), glows[i]));
        }
        EXPECT_LT(best, 0.05) << "glow " << i;
    }
}

TEST(IslandFit, PalmStandsOnTheRocksTopWithinTheLightsCircle) {
    PlacedModel rock = placed("rock+gras.3DS");
    PlacedModel coarse = placed("rock.3DS");
    PlacedModel palm = placed("palme.3DS");
    std::vector<WorldTriangle> rockOnly;
    for (const WorldTriangle& t : rock.triangles) {
        // Only the object named Rock is kept, so a ray cannot stop on anything growing on it.
        if (rock.objectNames[t.object] == std::string("Rock")) {
            rockOnly.push_back(t);
        }
    }
    // A drop of 5.55 from y = 10 means a top at 4.45. A miss is negative and would give a height
    // above 10, which fails too.
    double top = 10.0 - rayHit(rockOnly, {0, 10, 0}, {0, -1, 0});
    EXPECT_NEAR(top, 4.45, 0.05);
    EXPECT_NEAR(10.0 - rayHit(coarse.triangles, {0, 10, 0}, {0, -1, 0}), 4.45, 0.2);
    double lowest = 1e9, highest = -1e9, widest = 0;
    for (const auto& o : palm.objectVertices) {
        for (const WorldPoint& p : o) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            widest = std::max(widest, radius(p));
        }
    }
    // The trunk's foot is set into the rock, not floating above it.
    EXPECT_LT(lowest, 4.45);
    EXPECT_GT(lowest, 4.2);
    for (const auto& o : palm.objectVertices) {
        for (const WorldPoint& p : o) {
            // Only vertices below the rock's top need cover: the rock's surface at the same x and
            // z must be at least as high, within 0.01, or the foot would show beside it.
            if (p.y < 4.45) {
                double down = rayHit(rockOnly, {p.x, 10, p.z}, {0, -1, 0});
                ASSERT_GT(down, 0.0);
                EXPECT_GE(10.0 - down, p.y - 0.01);
            }
        }
    }
    EXPECT_LE(widest, 6.0);
    EXPECT_LE(highest, 11.0);
    // Footprint where the rock meets the ground.
    for (int i = 0; i < 16; ++i) {
        double a = 2 * 3.14159265358979 * i / 16;
        // The ray leaves the axis with unit length, so its hit distance is the rock's radius in
        // that direction; a miss fails the lower bound.
        double r = rayHit(rockOnly, {0, -0.3, 0}, {std::cos(a), 0, std::sin(a)});
        EXPECT_GE(r, 3.0);
        EXPECT_LE(r, 5.0);
    }
}

TEST(IslandFit, ShadowRockIsClosedConsistentlyWoundAndInsideTheVisibleRock) {
    SceneModel model;
    // Reads the model directly, because edges are matched by vertex index, which placed positions
    // would not give.
    ASSERT_TRUE(model.importFile(model.data, generatedDataPath("Models/rock.3DS").c_str()));
    ASSERT_EQ(model.data.objects.size(), 1u);
    const ModelObject& o = model.data.objects[0];
    std::map<std::pair<int, int>, int> edges;
    for (const ModelFace& f : o.faces) {
        for (int k = 0; k < 3; ++k) {
            // Counts directed edges: face 0, 1, 2 adds (0,1), (1,2) and (2,0). A neighbour wound
            // the same way runs the shared edge backwards, as (1,0).
            edges[{f.vertexIndex[k], f.vertexIndex[(k + 1) % 3]}] += 1;
        }
    }
    for (const auto& e : edges) {
        // Each directed edge once, with its reverse once, means that exactly two faces meet there:
        // no hole, no third face and no flipped neighbour.
        EXPECT_EQ(e.second, 1);
        auto back = edges.find({e.first.second, e.first.first});
        ASSERT_NE(back, edges.end());
        EXPECT_EQ(back->second, 1);
    }
    for (const ModelFace& f : o.faces) {
        for (int32_t index : f.vertexIndex) {
            // These must hold before the volume loop uses the indices as subscripts, so a failure
            // ends the test here.
            ASSERT_GE(index, 0);
            ASSERT_LT(static_cast<size_t>(index), o.vertices.size());
        }
    }
    // Wound outward: positive enclosed volume.
    double volume = 0;
    for (const ModelFace& f : o.faces) {
        const Vector3& a = o.vertices[f.vertexIndex[0]];
        const Vector3& b = o.vertices[f.vertexIndex[1]];
        const Vector3& c = o.vertices[f.vertexIndex[2]];
        // Signed volume of the tetrahedron from the origin to the face, a · (b × c) / 6; the unit
        // points on x, y and z give 1/6. On a closed mesh the sum is the enclosed volume wherever
        // the origin lies, and inward winding makes it negative.
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x)) /
                  6.0;
    }
    EXPECT_GT(volume, 0.0);
    // Every coarse vertex lies inside the visible rock.
    PlacedModel rock = placed("rock+gras.3DS");
    PlacedModel coarse = placed("rock.3DS");
    ASSERT_GE(rock.objectVertices.size(), 1u);
    ASSERT_GE(coarse.objectVertices.size(), 1u);
    std::vector<WorldTriangle> rockOnly;
    for (const WorldTriangle& t : rock.triangles) {
        if (rock.objectNames[t.object] == std::string("Rock")) {
            rockOnly.push_back(t);
        }
    }
    // A point inside both rocks, from which each vertex is sighted. A vertex is inside a rock when
    // the first surface in its direction lies beyond it.
    WorldPoint c{0, 0.4, 0};
    for (const WorldPoint& p : coarse.objectVertices[0]) {
        // Nudged off the exact direction: the fine mesh has vertices on it.
        WorldPoint d{p.x - c.x + 1e-4, p.y - c.y + 2e-4, p.z - c.z + 3e-4};
        double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        double hit = rayHit(rockOnly, c, {d.x / len, d.y / len, d.z / len});
        EXPECT_GT(hit, len);
    }
    // And no vertex of the visible rock lies inside the coarse one, where
    // the coarse rock's shadow would darken the lit side.
    int inside = 0;
    // Takes the file's first object as the visible rock, so Rock must stay first there.
    for (const WorldPoint& p : rock.objectVertices[0]) {
        WorldPoint d{p.x - c.x + 1e-4, p.y - c.y + 2e-4, p.z - c.z + 3e-4};
        double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        double hit = rayHit(coarse.triangles, c, {d.x / len, d.y / len, d.z / len});
        // The margin counts a vertex that just touches the coarse surface as inside, so the two
        // rocks may not coincide anywhere they are sampled.
        inside += hit > len - 1e-4 ? 1 : 0;
    }
    EXPECT_EQ(inside, 0);
}

TEST(MirrorFit, StatueStaysInsideItsEnvelope) {
    PlacedModel elf = placed("elf.3DS");
    double highest = 0;
    for (const auto& o : elf.objectVertices) {
        for (const WorldPoint& p : o) {
            highest = std::max(highest, p.y);
            // The small allowance below ground absorbs the rounding of single-precision
            // coordinates.
            EXPECT_GE(p.y, -0.001);
            EXPECT_LE(p.y, 2.8);
            EXPECT_LE(p.z, 2.0);
            // The limit narrows above 1.8: a vertex at height 2.0 may be 0.55 from the axis, one
            // at 1.0 may be 2.0.
            EXPECT_LE(radius(p), p.y > 1.8 ? 0.55 : 2.0) << p.x << "," << p.y << "," << p.z;
        }
    }
    // A figure, not a stump: it rises most of the allowed height.
    EXPECT_GT(highest, 2.5);
}
