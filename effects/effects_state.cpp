/*
 * Defines the one object through which the error check is switched and counted.
 */
#include "effects/effects_state.h"

FastPathCheck g_fastPathCheck;
