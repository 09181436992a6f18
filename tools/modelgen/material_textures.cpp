// Material textures of the generated models, all seamless tiles (periodic
// noise, whole numbers of bricks and rings per tile): pale fountain stone,
// garden-wall masonry, dark wrought iron, palm bark, palm leaf, weathered
// rock with lichen, and grass blades.
#include <cmath>

#include "datagen/image_writer.h"
#include "datagen/procedural_noise.h"
#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mixRgb(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(Rgb a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}

// Fills an image from a colour function of the tile coordinates in [0, 1).
template <typename F>
Image paint(int size, F colourAt) {
    Image image(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb c = colourAt(static_cast<double>(x) / size, static_cast<double>(y) / size);
            uint8_t* p = image.at(x, y);
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    }
    return image;
}

// Periodic fractal noise over the unit tile with `cells` lattice cells.
double tileNoise(double u, double v, int cells, int octaves, uint32_t seed, double gain = 0.5) {
    return fractalNoise2(u * cells, v * cells, octaves, gain, seed, cells);
}

Image fountainStone() {
    return paint(512, [](double u, double v) {
        double broad = tileNoise(u, v, 4, 5, 301u);
        double grain = tileNoise(u, v, 64, 2, 302u);
        double vein = 1.0 - std::fabs(tileNoise(u, v, 6, 4, 303u, 0.55));
        double pits = tileNoise(u, v, 48, 1, 304u);
        Rgb base{0.80, 0.76, 0.68};
        Rgb c = scaled(base, 1.0 + 0.08 * broad + 0.05 * grain);
        c = mixRgb(c, {0.62, 0.58, 0.52}, 0.45 * std::pow(vein, 14.0));
        c = scaled(c, 1.0 - 0.1 * smoothStep(0.5, 0.7, pits));
        return c;
    });
}

Image gardenWall() {
    // Four courses of ashlar, alternately three and two and a half blocks.
    return paint(512, [](double u, double v) {
        const int courses = 4;
        double row = v * courses;
        int course = static_cast<int>(std::floor(row));
        double inRow = row - course;
        double offset = (course % 2) ? 0.5 : 0.0;
        double col = u * 3.0 + offset;
        int block = static_cast<int>(std::floor(col));
        double inCol = col - block;
        // Distance to the nearest joint, in tile units on both axes.
        double edge =
            std::min(std::min(inRow, 1.0 - inRow) / courses, std::min(inCol, 1.0 - inCol) / 3.0);
        uint64_t h = hashCell(block % 3, course, 0, 401u);
        double tint = hashUnit(h);
        Rgb stone = mixRgb({0.66, 0.58, 0.48}, {0.76, 0.70, 0.60}, tint);
        double n = tileNoise(u, v, 16, 4, 402u);
        stone = scaled(stone, 0.92 + 0.12 * n);
        Rgb mortar{0.42, 0.40, 0.36};
        double m = smoothStep(0.004, 0.011, edge + 0.003 * tileNoise(u, v, 32, 2, 403u));
        return mixRgb(mortar, stone, m);
    });
}

Image wroughtIron() {
    return paint(256, [](double u, double v) {
        double n = tileNoise(u, v, 8, 4, 501u);
        double rust = tileNoise(u, v, 16, 3, 502u);
        Rgb iron = scaled({0.20, 0.20, 0.22}, 1.0 + 0.15 * n);
        return mixRgb(iron, {0.36, 0.22, 0.13}, smoothStep(0.25, 0.6, rust) * 0.55);
    });
}

Image palmBark() {
    // u runs around the trunk, v along it: fibres along v, scars across.
    return paint(256, [](double u, double v) {
        double fibre = std::sin(2.0 * kPi * (u * 24.0 + 0.8 * tileNoise(u, v, 4, 3, 601u)));
        double blotch = tileNoise(u, v, 4, 4, 602u);
        double ring = std::fmod(v * 4.0, 1.0);
        double scar = smoothStep(0.0, 0.12, ring) * (1.0 - smoothStep(0.8, 1.0, ring));
        Rgb base = mixRgb({0.35, 0.27, 0.19}, {0.55, 0.46, 0.36}, 0.5 + 0.5 * blotch);
        base = scaled(base, 0.85 + 0.2 * fibre);
        return scaled(base, 0.7 + 0.3 * scar);
    });
}

Image palmLeaf() {
    // u across the frond (midrib at 0.5), v along it.
    return paint(256, [](double u, double v) {
        double across = std::fabs(u - 0.5) * 2.0;
        double veins = 0.5 + 0.5 * std::cos(u * 2.0 * kPi * 14.0);
        double n = tileNoise(u, v, 8, 4, 701u);
        Rgb leaf = mixRgb({0.20, 0.42, 0.12}, {0.36, 0.52, 0.16}, 0.5 + 0.5 * n);
        leaf = scaled(leaf, 0.9 + 0.12 * veins);
        Rgb rib{0.62, 0.62, 0.32};
        return mixRgb(leaf, rib, 1.0 - smoothStep(0.0, 0.06, across));
    });
}

// Weathered sandstone-grey rock: strata in layers (v runs up the rock),
// each a little different in tone, streaks of stain washed down the face,
// pits, a network of fine cracks and patches of two lichens.
Image weatheredRock() {
    return paint(512, [](double u, double v) {
        double broad = tileNoise(u, v, 4, 5, 801u);
        double grain = tileNoise(u, v, 64, 2, 802u);
        double crack = 1.0 - std::fabs(tileNoise(u, v, 8, 4, 803u, 0.6));
        double lichen = tileNoise(u, v, 12, 4, 804u);
        double pale = tileNoise(u, v, 10, 3, 805u);
        // Layers: whole cycles across the tile, bent by noise.
        double layerPhase = 2.0 * kPi * (7.0 * v + 0.8 * tileNoise(u, v, 3, 3, 806u));
        double layer = 0.5 + 0.5 * std::sin(layerPhase);
        double seam = std::pow(0.5 + 0.5 * std::cos(layerPhase), 30.0);
        // Stains run down: noise stretched along v.
        double stain = smoothStep(0.1, 0.5, fractalNoise2(u * 24, v * 3, 3, 0.5, 807u, 3));
        double pit = tileNoise(u, v, 48, 2, 808u);
        Rgb rock = mixRgb({0.40, 0.37, 0.33}, {0.63, 0.59, 0.52}, 0.5 + 0.5 * broad);
        rock = mixRgb(rock, {0.58, 0.50, 0.40}, 0.35 * layer);  // warmer layers
        rock = scaled(rock, 0.9 + 0.14 * grain);
        rock = mixRgb(rock, {0.30, 0.28, 0.27}, 0.45 * stain);
        rock = scaled(rock,
                      1.0 - 0.16 * seam * (0.6 + 0.4 * broad) - 0.3 * smoothStep(0.45, 0.7, pit));
        rock = scaled(rock, 1.0 - 0.35 * std::pow(crack, 24.0));
        rock = mixRgb(rock, {0.55, 0.58, 0.32}, 0.6 * smoothStep(0.3, 0.5, lichen));
        return mixRgb(rock, {0.70, 0.72, 0.62}, 0.45 * smoothStep(0.38, 0.55, pale));
    });
}

Image grassBlades() {
    // v runs up the blade: darker root, yellower tip, streaks along it.
    return paint(128, [](double u, double v) {
        double streak = std::sin(2.0 * kPi * (u * 10.0 + 0.5 * tileNoise(u, v, 4, 2, 901u)));
        Rgb root{0.20, 0.32, 0.10};
        Rgb tip{0.62, 0.66, 0.30};
        Rgb c = mixRgb(root, tip, smoothStep(0.1, 0.95, v));
        return scaled(c, 0.9 + 0.15 * streak);
    });
}

}  // namespace

const std::vector<MaterialTexture>& materialTextures() {
    static const std::vector<MaterialTexture> textures = {
        {"fountain_stone.jpg", fountainStone, true},
        {"garden_wall.jpg", gardenWall, true},
        {"iron.jpg", wroughtIron, true},
        {"palm_bark.jpg", palmBark, true},
        {"palm_leaf.jpg", palmLeaf, true},
        {"rock.jpg", weatheredRock, true},
        {"grass_blades.jpg", grassBlades, false},
    };
    return textures;
}

}  // namespace modelgen
