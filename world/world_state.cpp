/*
 * Defines the shared drawing state that start-up loaders fill and drawing reads.
 */
#include "world/world_state.h"

WorldTextures g_textures;
WorldState g_world;
