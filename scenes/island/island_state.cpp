/*
 * Keeps a single island shadow state, which callers share and change by reference.
 */
#include "scenes/island/island_state.h"

IslandShadows& islandShadows() {
    static IslandShadows shadows;
    return shadows;
}
