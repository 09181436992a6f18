#include "effects/effects_state.h"

bool g_checkFastPathErrors = false;
int g_fastPathErrors = 0;
