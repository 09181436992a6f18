/*
 * Defines the window's size, zero both ways until it is set.
 */
#include "platform/window.h"

int g_windowWidth = 0;
int g_windowHeight = 0;
