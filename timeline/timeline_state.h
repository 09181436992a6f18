// State of the show's script: how far it has come, and the values it sets for
// the frames. The timeline is the only writer of everything here but for the
// keys, which switch the motion blur, and the tests and tools, which place the
// show where they need it; the scene passes read what they draw with.
#pragma once

constexpr int kLampGlowCount = 7;

// The values g_sceneMode takes, one for each scene of the show.
constexpr int kGardenScene = 0;  // the fountain in the garden
constexpr int kIslandScene = 1;  // the shadow island
constexpr int kMirrorScene = 2;  // the mirror sphere
constexpr int kNoScene = -1;     // after the show's end: nothing but the sky

// Circles the camera and the light currently follow. Values in degrees are
// angles; each script window takes over what the window before it left.
struct TimelinePath {
    double orbitRadius = 0.0;   // garden camera orbit, first island light circle, sphere orbit
    double orbitAngle = 0.0;    // degrees
    double orbitCentreZ = 0.0;  // z of the garden orbit's centre; 0 = orbit over
    double islandCameraRadius = 0.0;  // circle of the island camera
    double islandCameraAngle = 0.0;   // degrees
    double lightCircleRadius = 0.0;   // second and third island light circles
    double lightCircleAngle = 0.0;    // degrees
    double lightCircleCentreX = 0.0;  // centre of the third light circle
    double lightCircleCentreY = 0.0;
};

extern bool g_showPending;           // the opening change has not run yet
extern bool g_gardenPhase;           // the garden script runs
extern bool g_islandPhase;           // the island script runs
extern bool g_spherePhase;           // the mirror-sphere script runs
extern float g_lightSpeed;           // speed factor of the moving light (garden, sphere)
extern TimelinePath g_timelinePath;  // camera and light circles
extern float g_particleTimeScale;    // factor on particle and caustic time; 0.3 in slow motion
extern bool g_orbGlowVisible;        // the glow at the moving light is drawn (sphere scene)
extern bool g_orbVisible;            // the mirror orb at the moving light is drawn
extern float g_orbAlpha;             // the orb's opacity, 0..1

// What the script sets for the frames to draw.
extern int g_sceneMode;                         // kGardenScene .. kNoScene
extern float g_cameraPitch;                     // degrees about x
extern float g_cameraYaw;                       // degrees about y
extern float g_cameraDistance;                  // z translation after the sky box
extern float g_cameraX;                         // scene translation
extern float g_cameraY;                         // scene translation
extern float g_cameraZ;                         // scene translation
extern float g_lightPosition[4];                // the moving light (island, glows, orb)
extern bool g_motionBlur;                       // accumulation blur on; also the keys
extern float g_motionBlurDecay;                 // share of the previous image kept
extern bool g_fadeEnabled;                      // darkening overlay drawn
extern float g_fadeLevel;                       // 0 black .. 1 unchanged
extern float g_flashColor[4];                   // added by the flash overlay
extern bool g_lightGlowVisible;                 // glow + flash at g_lightPosition in the garden
extern float g_lightGlowSize;                   // size of that glow
extern bool g_lampGlowEnabled[kLampGlowCount];  // which lamp glows are drawn
extern double g_causticFrame;                   // caustic frame, integer part indexes the textures

// Put the values above back to their initial state: the script's progress,
// and what it sets for the frames. The show never calls them; tests and tools
// that run several shows in one process do (resetProgramState calls the
// second).
void resetTimelineState();
void resetScriptedValues();
