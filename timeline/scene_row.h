// A scene of the show as one row: when it starts, what it plays and looks
// like, its script and its drawing. The table itself lists the scenes in the
// order they play (scenes/scene_table.h); the director runs whichever rows it
// is given.
#pragma once

#include "timeline/show_events.h"
#include "timeline/show_state.h"

struct SceneRow {
    SceneId id;
    const char* name;
    // The change to this scene fires in the first step after this show time.
    double startSeconds;
    int skyboxSet;   // the sky box drawn in its frames
    int musicTrack;  // 1..3, playing while the scene runs
    // Light 0 in its frames: the moving light, or fixed at light0Position.
    bool light0FollowsMovingLight;
    float light0Position[4];
    // Sets the state the scene starts from, at its change.
    void (*enter)(ShowState& show);
    // One frame of its script at show time t with frame time dt (seconds).
    void (*script)(ShowState& show, double t, double dt, ShowEvents& events);
    // Drawn before the frame clears, from the state the frame starts with;
    // null when the scene needs nothing there.
    void (*beforeClear)(const ShowState& show);
    // Its passes, after the sky, the camera and light 0.
    void (*draw)(const ShowState& show);
};

// The scenes in the order they play, and when the last one ends.
struct SceneTable {
    const SceneRow* rows;
    int count;
    double endSeconds;
};

// The row of a scene, or nullptr for kNone and scenes the table lacks.
inline const SceneRow* findSceneRow(const SceneTable& table, SceneId id) {
    for (int i = 0; i < table.count; ++i) {
        if (table.rows[i].id == id)
            return &table.rows[i];
    }
    return nullptr;
}

// The row whose sky, light and drawing a frame of the scene takes: its own,
// and after the show the last scene's.
inline const SceneRow& frameSceneRow(const SceneTable& table, SceneId id) {
    const SceneRow* row = findSceneRow(table, id);
    return row != nullptr ? *row : table.rows[table.count - 1];
}
