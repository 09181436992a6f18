// Program-wide values the mirror-sphere scene reads. The timeline writes
// them; the drawing only reads.
#pragma once

extern bool g_orbGlowVisible;  // glow drawn at g_lightPosition in the mirror scene; timeline
extern bool g_orbVisible;      // mirror orb drawn at g_lightPosition; timeline
extern float g_orbAlpha;       // orb opacity, 0 .. 1; timeline
