// The show's state: how far the script has come and everything it sets for
// the frames. The director owns the one value the show plays from and is its
// only writer, but for the keys, which switch the motion blur, and the tests
// and tools, which place the show where they need it. The scene passes read
// it by const reference.
#pragma once

constexpr int kLampGlowCount = 7;
// The fountain's jets the garden script starts (jets 0-3 the lower spouts,
// 4-7 the upper ones).
constexpr int kJetCount = 8;

// The show's scenes, in the order they play.
enum class SceneId {
    kGarden = 0,  // the fountain in the garden
    kIsland = 1,  // the shadow island
    kMirror = 2,  // the mirror sphere
    kNone = -1,   // after the show's end: nothing but the sky
};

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

// Each member starts at the value the show starts with.
struct ShowState {
    // ---- the script's progress
    bool showStarted = false;        // the start gate is open; the frame timing opens it
    bool showPending = true;         // the opening change has not run yet
    float lightSpeed = 0.0f;         // speed factor of the moving light (garden, sphere)
    TimelinePath timelinePath;       // camera and light circles
    float particleTimeScale = 1.0f;  // factor on particle and caustic time; 0.3 in slow motion
    bool orbGlowVisible = false;     // the glow at the moving light is drawn (mirror scene)
    bool orbVisible = false;         // the mirror orb at the moving light is drawn
    float orbAlpha = 0.0f;           // the orb's opacity, 0..1

    // ---- what the frames draw with
    // The scene being played; the garden's before the opening, kNone after the end.
    SceneId sceneMode = SceneId::kGarden;
    float cameraPitch = 0.0f;                           // degrees about x
    float cameraYaw = 0.0f;                             // degrees about y
    float cameraDistance = 0.0f;                        // z translation after the sky box
    float cameraX = 0.0f;                               // scene translation
    float cameraY = -2.0f;                              // scene translation
    float cameraZ = -24.0f;                             // scene translation
    float lightPosition[4] = {0.0f, 3.8f, 0.0f, 1.0f};  // the moving light (island, glows, orb)
    bool motionBlur = false;                            // accumulation blur on; also the b key
    float motionBlurDecay = 0.9f;                       // share of the previous image kept
    bool fadeEnabled = true;                            // darkening overlay drawn
    float fadeLevel = 0.0f;                             // 0 black .. 1 unchanged
    float flashColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};     // added by the flash overlay
    bool lightGlowVisible = false;              // glow + flash at lightPosition in the garden
    float lightGlowSize = 0.0f;                 // size of that glow
    bool lampGlowEnabled[kLampGlowCount] = {};  // which lamp glows are drawn
    double causticFrame = 0.0;                  // caustic frame, integer part indexes the textures
};

// A scene's script runs: the show has opened and not yet ended.
inline bool scriptRuns(const ShowState& show) {
    return !show.showPending && show.sceneMode != SceneId::kNone;
}

// The script of scene runs.
inline bool scenePlays(const ShowState& show, SceneId scene) {
    return scriptRuns(show) && show.sceneMode == scene;
}
