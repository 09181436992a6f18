// The two seamless floor tiles: crazy paving of broken grey marble for the
// garden, and sand with dry grass for the island. Everything that varies over
// the tile is periodic in it (wrapped noise, wrapped cells and strokes).
#include <algorithm>
#include <cmath>
#include <vector>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "datagen/procedural_noise.h"
#include "datagen/vec3.h"

namespace {

constexpr int kTileSize = 512;  // pixels per side

// ---- marble ---------------------------------------------------------------

struct Slab {
    double x, y;  // site in tile units [0, 1)
    double tone;  // base grey
    double veinAngle;
    double veinScale;
};

std::vector<Slab> scatterSlabs() {
    // Jittered 5 x 5 grid: pieces of similar size, irregular outlines.
    std::vector<Slab> slabs;
    Random random(0x3a7b1e);
    constexpr int kGrid = 5;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            Slab slab;
            slab.x = (i + random.range(0.15, 0.85)) / kGrid;
            slab.y = (j + random.range(0.15, 0.85)) / kGrid;
            slab.tone = random.range(0.66, 0.84);
            slab.veinAngle = random.range(0.0, 3.14159);
            slab.veinScale = random.range(5.0, 9.0);
            slabs.push_back(slab);
        }
    }
    return slabs;
}

double wrappedDelta(double d) {
    return d - std::floor(d + 0.5);
}

// Nearest and second-nearest slab of a point, wrapping round the tile; also
// the offset from the nearest site (the slab's own coordinates).
void nearestSlabs(const std::vector<Slab>& slabs, double x, double y, int* nearest, double* d1,
                  double* d2, double* ox, double* oy) {
    *d1 = *d2 = 1e9;
    for (size_t i = 0; i < slabs.size(); ++i) {
        const double dx = wrappedDelta(x - slabs[i].x), dy = wrappedDelta(y - slabs[i].y);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < *d1) {
            *d2 = *d1;
            *d1 = d;
            *nearest = int(i);
            *ox = dx;
            *oy = dy;
        } else if (d < *d2) {
            *d2 = d;
        }
    }
}

void writeMarble(const std::string& dataDir) {
    const std::vector<Slab> slabs = scatterSlabs();
    Image image(kTileSize, kTileSize, 3);
    for (int py = 0; py < kTileSize; ++py) {
        for (int px = 0; px < kTileSize; ++px) {
            const double x = (px + 0.5) / kTileSize, y = (py + 0.5) / kTileSize;
            // Wobbly joints: the cell lookup is displaced by wrapped noise.
            const double wx = x + 0.012 * fractalNoise2(x * 8, y * 8, 3, 0.5, 11, 8);
            const double wy = y + 0.012 * fractalNoise2(x * 8 + 5, y * 8 + 9, 3, 0.5, 12, 8);
            int index = 0;
            double d1 = 0, d2 = 0, ox = 0, oy = 0;
            nearestSlabs(slabs, wx, wy, &index, &d1, &d2, &ox, &oy);
            const Slab& slab = slabs[index];

            // Veins: a warped sine across the slab in its own coordinates.
            const double ca = std::cos(slab.veinAngle), sa = std::sin(slab.veinAngle);
            const double u = (ca * ox + sa * oy) * slab.veinScale;
            const double warp = fractalNoise2(x * 6, y * 6, 6, 0.55, 13 + index, 6);
            const double vein = std::pow(std::fabs(std::sin((u + 1.8 * warp) * 3.14159)), 0.35);
            const double fine =
                std::pow(std::fabs(std::sin((u * 2.7 + 3.0 * warp) * 3.14159)), 0.15);
            const double cloud = fractalNoise2(x * 16, y * 16, 5, 0.5, 40, 16);
            double grey = slab.tone + 0.06 * cloud;
            grey *= 0.55 + 0.45 * vein;
            grey *= 0.9 + 0.1 * fine;

            // Joints between pieces: dark grout, slightly worn edges.
            const double edge = (d2 - d1) * kTileSize;  // roughly pixels from the joint
            const double grout = 1.0 - smoothStep(1.0, 3.5, edge);
            const double bevel = 1.0 - 0.12 * (1.0 - smoothStep(3.5, 8.0, edge));
            grey = mix(grey * bevel, 0.23 + 0.04 * cloud, grout);
            const double speck = hashUnit(hashCell(px, py, 0, 41)) < 0.004 ? -0.08 : 0.0;
            uint8_t* p = image.at(px, py);
            p[0] = toByte(grey + speck);
            p[1] = toByte((grey + speck) * 0.995);
            p[2] = toByte((grey + speck) * 1.02 + 0.01);
        }
    }
    saveImage(prepareOutputPath(dataDir, "Textures/Smashed Gray Marble.jpg"), image);
}

// ---- dry grass ------------------------------------------------------------

// Adds one blade: a tapered stroke from (x, y) along angle, wrapped round.
void drawBlade(std::vector<Vec3>& canvas, double x, double y, double angle, double length,
               double width, Vec3 colour) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    const int x0 = int(std::floor(x - length - 2)), x1 = int(std::ceil(x + length + 2));
    const int y0 = int(std::floor(y - length - 2)), y1 = int(std::ceil(y + length + 2));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const double rx = px + 0.5 - x, ry = py + 0.5 - y;
            const double along = rx * dx + ry * dy;
            if (along < 0 || along > length)
                continue;
            const double across = std::fabs(-rx * dy + ry * dx);
            const double halfWidth = width * 0.5 * (1.0 - 0.8 * along / length);
            const double cover = clamp01(halfWidth + 0.5 - across);
            if (cover <= 0)
                continue;
            const int wx = ((px % kTileSize) + kTileSize) % kTileSize;
            const int wy = ((py % kTileSize) + kTileSize) % kTileSize;
            Vec3& c = canvas[size_t(wy) * kTileSize + wx];
            // Blades darken toward the root, where they are shaded by others.
            const Vec3 shade = colour * (0.75 + 0.25 * along / length);
            c = lerp(c, shade, cover * 0.9);
        }
    }
}

// A small stone: a shaded ellipse, lit from one side, wrapped round.
void drawPebble(std::vector<Vec3>& canvas, double x, double y, double radius, double squash,
                double angle, Vec3 colour) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    const int reach = int(std::ceil(radius + 2));
    for (int py = int(y) - reach; py <= int(y) + reach; ++py) {
        for (int px = int(x) - reach; px <= int(x) + reach; ++px) {
            const double rx = px + 0.5 - x, ry = py + 0.5 - y;
            const double u = (rx * ca + ry * sa) / radius;
            const double v = (-rx * sa + ry * ca) / (radius * squash);
            const double rr = u * u + v * v;
            const int wx = ((px % kTileSize) + kTileSize) % kTileSize;
            const int wy = ((py % kTileSize) + kTileSize) % kTileSize;
            Vec3& c = canvas[size_t(wy) * kTileSize + wx];
            if (rr < 1.0) {
                // Lit from the upper left, a rim of shade where it meets the sand.
                const double light = 0.8 + 0.35 * (-0.6 * u - 0.5 * v) * std::sqrt(1.0 - rr);
                c = lerp(c, colour * light, clamp01((1.0 - rr) * radius * 1.5));
            } else if (rr < 1.9) {
                c = c * (1.0 - 0.22 * (1.9 - rr) / 0.9);  // contact shadow
            }
        }
    }
}

// Sand with a little dry grass. The tile repeats every 2.4 units of ground,
// so it has no patch or tuft big or bold enough to mark the repeat: its
// structure is wind ripples that run on across the tile's edges, grain, and
// many small, faint things (pebbles, twigs, thin tufts of straw).
void writeDryGrass(const std::string& dataDir) {
    std::vector<Vec3> canvas(size_t(kTileSize) * kTileSize);
    constexpr double kTwoPi = 6.283185307179586;
    for (int py = 0; py < kTileSize; ++py) {
        for (int px = 0; px < kTileSize; ++px) {
            const double x = double(px) / kTileSize, y = double(py) / kTileSize;
            // Colour drifts between pale and darker, redder sand in small
            // patches only: a patch the size of the tile would mark its repeat.
            const double patches = fractalNoise2(x * 10, y * 10, 4, 0.6, 51, 10);
            const double gravel = fractalNoise2(x * 16 + 4, y * 16 + 2, 3, 0.5, 52, 16);
            Vec3 sand =
                lerp(Vec3{0.54, 0.43, 0.28}, Vec3{0.82, 0.71, 0.51}, clamp01(0.5 + 1.2 * patches));
            sand = lerp(sand, Vec3{0.50, 0.47, 0.42}, 0.6 * smoothStep(0.2, 0.45, gravel));
            // Wind ripples: crests about 23 per tile, on a wave vector that
            // is whole in the tile so they run on across its edges, bent by
            // periodic noise; the lee side of each crest is shaded.
            const double bend = 7.0 * fractalNoise2(x * 2 + 1, y * 2 + 3, 3, 0.45, 53, 2);
            const double phase = kTwoPi * (21 * x + 8 * y) + bend;
            const double crest = std::sin(phase) + 0.35 * std::sin(2 * phase + 0.8);
            const double strength =
                0.55 + 0.45 * clamp01(0.5 + fractalNoise2(x * 2, y * 2, 2, 0.5, 54, 2));
            const double grain = fractalNoise2(x * 128, y * 128, 2, 0.5, 55, 128);
            const double speck = hashUnit(hashCell(px, py, 0, 56));
            double shade = 1.0 + 0.11 * strength * crest + 0.07 * grain;
            if (speck < 0.02)
                shade *= 0.75;  // dark grains
            else if (speck > 0.985)
                shade *= 1.2;  // glints of quartz
            canvas[size_t(py) * kTileSize + px] = sand * shade;
        }
    }
    Random random(0x9a55);
    for (int i = 0; i < 70; ++i) {
        const double grey = random.range(0.45, 0.8);
        const Vec3 stone = Vec3{grey, grey * 0.93, grey * 0.84};
        drawPebble(canvas, random.range(0, kTileSize), random.range(0, kTileSize),
                   random.range(1.5, 5.5), random.range(0.55, 0.95), random.range(0, 3.14), stone);
    }
    // Thin tufts of straw: a few blades from one root, leaning with the wind.
    for (int tuft = 0; tuft < 34; ++tuft) {
        const double x = random.range(0, kTileSize), y = random.range(0, kTileSize);
        const int blades = 4 + int(random.unit() * 9);
        const double lean = random.range(-2.3, -1.3);
        for (int b = 0; b < blades; ++b) {
            const double hue = random.unit();
            const Vec3 straw =
                lerp(Vec3{0.86, 0.76, 0.50}, Vec3{0.62, 0.52, 0.32}, hue) * random.range(0.8, 1.05);
            const Vec3 colour = hue > 0.88 ? Vec3{0.50, 0.52, 0.30} : straw;
            drawBlade(canvas, x + random.range(-3, 3), y + random.range(-3, 3),
                      lean + random.range(-0.9, 0.9), random.range(10, 30), random.range(1.2, 2.2),
                      colour);
        }
    }
    // Loose stalks and twigs lying flat.
    for (int i = 0; i < 40; ++i) {
        const double light = random.range(0.35, 0.8);
        drawBlade(canvas, random.range(0, kTileSize), random.range(0, kTileSize),
                  random.range(0, 6.2832), random.range(6, 20), random.range(0.7, 1.2),
                  Vec3{0.75, 0.64, 0.45} * light);
    }
    Image image(kTileSize, kTileSize, 3);
    for (int py = 0; py < kTileSize; ++py) {
        for (int px = 0; px < kTileSize; ++px) {
            // Toned to the island's exposure: the terrain is drawn at 0.4 grey.
            const Vec3 c = canvas[size_t(py) * kTileSize + px] * Vec3{0.86, 0.85, 0.8};
            uint8_t* p = image.at(px, py);
            p[0] = toByte(c.x);
            p[1] = toByte(c.y);
            p[2] = toByte(c.z);
        }
    }
    saveImage(prepareOutputPath(dataDir, "Textures/drygrass.jpg"), image);
}

const AssetJobRegistrar registrar([] {
    registerAssetJob({"Textures/Smashed Gray Marble.jpg", 1.5, writeMarble});
    registerAssetJob({"Textures/drygrass.jpg", 1.5, writeDryGrass});
});

}  // namespace
