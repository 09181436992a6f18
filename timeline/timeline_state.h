// State of the show's script. The timeline is the only writer of everything
// here; the scene passes read the orb values and the particle time scale.
#pragma once

// Circles the camera and the light currently follow. Values in degrees are
// angles; each script window takes over what the window before it left.
struct TimelinePath {
    double orbitRadius = 0.0;          // garden camera orbit, first island light circle, sphere orbit
    double orbitAngle = 0.0;           // degrees
    double orbitCentreZ = 0.0;         // z of the garden orbit's centre; 0 = orbit over
    double islandCameraRadius = 0.0;   // circle of the island camera
    double islandCameraAngle = 0.0;    // degrees
    double lightCircleRadius = 0.0;    // second and third island light circles
    double lightCircleAngle = 0.0;     // degrees
    double lightCircleCentreX = 0.0;   // centre of the third light circle
    double lightCircleCentreY = 0.0;
};

extern bool g_showPending;          // the opening change has not run yet
extern bool g_gardenPhase;          // the garden script runs
extern bool g_islandPhase;          // the island script runs
extern bool g_spherePhase;          // the mirror-sphere script runs
extern float g_lightSpeed;          // speed factor of the moving light (garden, sphere)
extern TimelinePath g_timelinePath; // camera and light circles
extern float g_particleTimeScale;   // factor on particle and caustic time; 0.3 in slow motion
extern bool g_orbGlowVisible;       // the glow at the moving light is drawn (sphere scene)
extern bool g_orbVisible;           // the mirror orb at the moving light is drawn
extern float g_orbAlpha;            // the orb's opacity, 0..1

// Puts every value above back to its initial state. The show never calls it;
// tests that run several shows in one process do.
void resetTimelineState();
