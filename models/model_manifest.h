// The show's ten models: the file each is read from and where the scene puts
// it. The show places its models by this table and the Data/ generator stores
// each model through the inverse of the same placement, so a model authored
// at its world place is drawn back there. Plain constants only: the generator
// includes this header and links nothing of the show.
#pragma once

namespace model_manifest {

// A point in world units (y up).
struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// world = position + Ry(rotationYDegrees) (scale * model point). No model
// turns about another axis.
struct Placement {
    double scale = 1.0;
    Point position;
    double rotationYDegrees = 0.0;
};

enum class ModelId {
    Fountain,
    GardenGate,
    GateLamp,
    GateLampGlass,
    FiveLampStand,
    FiveLampGlobes,
    Palm,
    Rock,
    RockWithGrass,
    Statue,
};

struct Entry {
    ModelId id;
    const char* fileName;  // under Data/Models/
    Placement placement;
};

// The gate lamp and its glass are placed at the left of the path; the
// garden draws them a second time here, on the right.
inline constexpr Point kGateLampFoot{-1.4, 0.0, 14.8};
inline constexpr Point kSecondGateLampFoot{1.4, 0.0, 14.8};
inline constexpr Point kLampStandPosition{-1.3, 11.7, 33.0};

// In ModelId order.
inline constexpr Entry kEntries[] = {
    {ModelId::Fountain, "spring2.3DS", {1.0, {0.07, 0.0, 0.21}, 180.0}},
    {ModelId::GardenGate, "gardendoor.3DS", {0.0008, {-0.2, 0.7, 19.6}, 90.0}},
    {ModelId::GateLamp, "lamp.3DS", {0.032, kGateLampFoot, 0.0}},
    {ModelId::GateLampGlass, "lamp_lamp.3DS", {0.032, kGateLampFoot, 0.0}},
    {ModelId::FiveLampStand, "lampX5.3DS", {0.07, kLampStandPosition, 0.0}},
    {ModelId::FiveLampGlobes, "lampX5_lamps.3DS", {0.07, kLampStandPosition, 0.0}},
    {ModelId::Palm, "palme.3DS", {0.15, {0.0, 4.45, 0.0}, 0.0}},
    {ModelId::Rock, "rock.3DS", {6.0, {0.0, 0.0, 0.0}, 0.0}},
    {ModelId::RockWithGrass, "rock+gras.3DS", {6.0, {0.0, 0.0, 0.0}, 0.0}},
    {ModelId::Statue, "elf.3DS", {0.04, {0.0, 0.0, 0.0}, 0.0}},
};

inline constexpr int kModelCount = static_cast<int>(sizeof kEntries / sizeof kEntries[0]);

constexpr bool entriesInIdOrder() {
    for (int i = 0; i < kModelCount; ++i) {
        if (static_cast<int>(kEntries[i].id) != i) {
            return false;
        }
    }
    return static_cast<int>(ModelId::Statue) == kModelCount - 1;
}
static_assert(entriesInIdOrder(), "one entry per model, in ModelId order");

constexpr const Entry& entry(ModelId id) {
    return kEntries[static_cast<int>(id)];
}

}  // namespace model_manifest
