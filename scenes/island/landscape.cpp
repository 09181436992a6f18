// The island's ground, replayed from the lists made at start-up every frame.
#include <GL/gl.h>

#include "models/models_state.h"
#include "scenes/island/island_scene.h"
#include "world/world_state.h"

// Terrain (in height-map sample units), rock with grass, palm; lighting is
// left on for the caller.
void drawLandscape() {
    glEnable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslatef(-38.0f, -10.5f, -42.0f);
    glScalef(0.15f, 0.15f, 0.15f);
    glCallList(g_world.terrainList);
    glPopMatrix();
    glCallList(sceneModels().rockGrassList);
    glEnable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, 0);
    glCallList(sceneModels().palmList);
    glDisable(GL_TEXTURE_2D);
}
