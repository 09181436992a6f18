// The model manifest as its two readers use it: the generator builds every
// entry under its file name and placement, and each generated file, read by
// the show's reader and placed as the show places it, puts every corner back
// where the generator authored it in world space.
#include "models/model_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "modelgen/scene_models.h"
#include "models/models.h"
#include "support/placed_geometry.h"

namespace {

using modelgen::ModelRecipe;

// Authoring and read-back differ by the file's single precision and the
// show's float placement: at most about a millionth of a unit.
constexpr double kCornerTolerance = 1e-5;

const std::vector<ModelRecipe>& recipes() {
    static const std::vector<ModelRecipe> built = modelgen::buildSceneModels();
    return built;
}

std::vector<const ModelRecipe*> recipesNamed(const std::string& fileName) {
    std::vector<const ModelRecipe*> found;
    for (const ModelRecipe& r : recipes()) {
        if (r.fileName == fileName) {
            found.push_back(&r);
        }
    }
    return found;
}

// The recipe's triangles in world space, in the order the writer stores
// them (piece by piece, each piece's triangles in order).
std::vector<WorldTriangle> authoredTriangles(const ModelRecipe& recipe) {
    std::vector<WorldTriangle> triangles;
    for (const auto& piece : recipe.pieces) {
        for (const auto& t : piece.mesh.triangles) {
            WorldTriangle w;
            for (int k = 0; k < 3; ++k) {
                const auto& p = piece.mesh.positions[t[k]];
                w.p[k] = {p.x, p.y, p.z};
            }
            triangles.push_back(w);
        }
    }
    return triangles;
}

double distance(WorldPoint a, WorldPoint b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST(ModelManifest, TheGeneratorBuildsEveryEntryUnderItsNameAndPlacement) {
    std::set<std::string> names;
    for (const model_manifest::Entry& entry : model_manifest::kEntries) {
        SCOPED_TRACE(entry.fileName);
        EXPECT_TRUE(names.insert(entry.fileName).second) << "two entries share a file";
        const std::vector<const ModelRecipe*> built = recipesNamed(entry.fileName);
        ASSERT_EQ(built.size(), 1u);
        const modelgen::Placement& p = built[0]->placement;
        EXPECT_EQ(p.scale, entry.placement.scale);
        EXPECT_EQ(p.position.x, entry.placement.position.x);
        EXPECT_EQ(p.position.y, entry.placement.position.y);
        EXPECT_EQ(p.position.z, entry.placement.position.z);
        EXPECT_EQ(p.rotationYDegrees, entry.placement.rotationYDegrees);
    }
    // And it builds nothing the manifest does not name.
    EXPECT_EQ(recipes().size(), static_cast<size_t>(model_manifest::kModelCount));
}

TEST(ModelManifest, EveryGeneratedModelLandsWhereItWasAuthoredUnderTheShowsPlacement) {
    for (const model_manifest::Entry& entry : model_manifest::kEntries) {
        SCOPED_TRACE(entry.fileName);
        SceneModel shown;
        placeSceneModel(shown, entry.id);
        // The read-back below turns about y alone.
        ASSERT_EQ(shown.rotation.x, 0.0f);
        ASSERT_EQ(shown.rotation.z, 0.0f);
        const PlacedModel drawn = readPlacedModel(
            generatedDataPath(std::string("Models/") + entry.fileName), shown.scale,
            {shown.position.x, shown.position.y, shown.position.z}, shown.rotation.y);
        const std::vector<const ModelRecipe*> built = recipesNamed(entry.fileName);
        ASSERT_EQ(built.size(), 1u);
        const std::vector<WorldTriangle> authored = authoredTriangles(*built[0]);
        ASSERT_FALSE(authored.empty());
        ASSERT_EQ(drawn.triangles.size(), authored.size());
        double worst = 0.0;
        size_t worstTriangle = 0;
        for (size_t i = 0; i < authored.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                const double d = distance(drawn.triangles[i].p[k], authored[i].p[k]);
                if (d > worst) {
                    worst = d;
                    worstTriangle = i;
                }
            }
        }
        EXPECT_LT(worst, kCornerTolerance) << "worst at triangle " << worstTriangle;
    }
}
