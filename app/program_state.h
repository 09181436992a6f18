// Program-wide state of the show's shell. Everything here lives for the whole
// run and is touched only on the GLUT thread. Each line names the unit and who
// writes it; everyone else only reads.
#pragma once

#include <GL/gl.h>

#include "app/frame_clock.h"
#include "app/shared_types.h"

class MusicTrack;

constexpr int kLampGlowCount = 7;

// The values g_sceneMode takes, one for each scene of the show.
constexpr int kGardenScene = 0;  // the fountain in the garden
constexpr int kIslandScene = 1;  // the shadow island
constexpr int kMirrorScene = 2;  // the mirror sphere
constexpr int kNoScene = -1;     // after the show's end: nothing but the sky

extern bool g_fullScreen;               // game mode in use; cleared by main when refused
extern int g_windowWidth;               // pixels; main, onReshape
extern int g_windowHeight;              // pixels; main, onReshape
extern FrameClock g_frameClock;         // started by initScene
extern double g_currentTime;            // seconds, latest clock sample; onIdle
extern double g_previousTime;           // seconds, previous clock sample; onIdle
extern double g_frameTimeHistory[20];   // seconds, newest first; updateFrameTiming
extern bool g_showStarted;              // start gate open; updateFrameTiming
extern double g_showStartTime;          // seconds; -0.1 until the show starts
extern double g_showTime;               // seconds since the show started; frame timing, timeline
extern int g_sceneMode;                 // kGardenScene .. kNoScene; timeline
extern int g_skyboxSet;                 // sky-box set of this frame; onDisplay
extern float g_cameraPitch;             // degrees about x; timeline
extern float g_cameraYaw;               // degrees about y; timeline
extern float g_cameraDistance;          // z translation after the sky box; timeline
extern float g_cameraX;                 // scene translation; timeline
extern float g_cameraY;                 // scene translation; timeline
extern float g_cameraZ;                 // scene translation; timeline
extern float g_light0Position[4];       // light 0 in the garden and the mirror; onDisplay
extern float g_lightPosition[4];        // the moving light (island, glows); timeline
extern bool g_useLighting;              // never changed
extern bool g_motionBlur;               // accumulation blur on; keys, timeline
extern float g_motionBlurDecay;         // share of the previous image kept; timeline
extern bool g_showShadowVolumes;        // volumes drawn visibly; key v
extern bool g_fadeEnabled;              // darkening overlay drawn; timeline
extern float g_fadeLevel;               // 0 black .. 1 unchanged; timeline
extern float g_flashColor[4];           // added by the flash overlay; timeline
extern bool g_lightGlowVisible;         // glow + flash at g_lightPosition in the garden; timeline
extern float g_lightGlowSize;           // size of that glow; timeline
extern bool g_lampGlowEnabled[kLampGlowCount];      // which lamp glows are drawn; timeline
extern Vector3 g_lampGlowPositions[kLampGlowCount];  // never changed
extern float g_lampGlowSizes[kLampGlowCount];       // never changed
extern double g_causticFrame;           // caustic frame, integer part indexes the textures; timeline
extern float g_shadowExtrusion;         // shadow volume length; never changed
extern MusicTrack* g_musicTrack1;       // garden music; initScene
extern MusicTrack* g_musicTrack2;       // island music; initScene
extern MusicTrack* g_musicTrack3;       // mirror music; initScene
extern GLuint g_terrainList;            // display list; recordTerrainList (scene/terrain.cpp)
extern GLuint g_elfList;                // display list; recordSceneModelLists (models/)
extern GLuint g_palmList;               // display list; recordSceneModelLists (models/)
extern GLuint g_rockGrassList;          // display list; recordSceneModelLists (models/)

// Puts every value above back to its initial state. The show never calls it;
// tests and tools that run several shows in one process do.
void resetProgramState();
