#include "scenes/island/island_state.h"

IslandShadows g_islandShadows;
