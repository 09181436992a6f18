// A scene is one row here, one script in timeline/ and one folder in scenes/.
#include "scenes/scene_table.h"

#include "scenes/garden/garden_scene.h"
#include "scenes/island/island_scene.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "scenes/mirror/mirror_scene.h"
#include "timeline/garden_script.h"
#include "timeline/island_script.h"
#include "timeline/mirror_script.h"

namespace {

// Rows stand in play order with start times rising in show seconds: 0, 100 and 190, so the garden
// plays for 100 s and the island and the mirror for 90 s each, up to the end at 280. Only the
// mirror fills the hook before the draw function, because its cube maps are rendered before the
// frame clears.
constexpr SceneRow kScenes[] = {
    {SceneId::kGarden,
     "garden",
     0.0,
     0,
     1,
     false,
     {0.0f, 10.0f, 30.0f, 1.0f},
     enterGarden,
     runGardenScript,
     nullptr,
     drawGardenScene},
    {SceneId::kIsland,
     "island",
     100.0,
     1,
     2,
     true,
     {0.0f, 0.0f, 0.0f, 1.0f},
     enterIsland,
     runIslandScript,
     nullptr,
     drawIslandScene},
    {SceneId::kMirror,
     "mirror",
     190.0,
     2,
     3,
     false,
     {0.0f, 15.0f, 5.0f, 1.0f},
     enterMirror,
     runMirrorScript,
     renderEnvironmentCubeMaps,
     drawMirrorFrame},
};

constexpr double kShowEndSeconds = 280.0;

// The row count follows the array, so it stays right when a row is added.
const SceneTable kSceneTable = {kScenes, static_cast<int>(sizeof kScenes / sizeof kScenes[0]),
                                kShowEndSeconds};

}  // namespace

const SceneTable& sceneTable() {
    return kSceneTable;
}
