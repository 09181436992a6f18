// The director: the opening change, one change per later row of the scene
// table and the end change, then the script of the scene being played.
#include "timeline/scene_scripts.h"
#include "timeline/show_director.h"

// Steps the show by comparing the show time with the scene table's start times. A step fires any
// changes that are due, then runs the script of the scene it ends up in. Changes and scripts write
// the state directly, while music and program end are queued as events for the caller.
void setCamera(ShowState& show, float x, float y, float z, float pitch, float yaw) {
    show.cameraX = x;
    show.cameraY = y;
    show.cameraZ = z;
    show.cameraPitch = pitch;
    show.cameraYaw = yaw;
}

void setLight(ShowState& show, float x, float y, float z) {
    show.lightPosition[0] = x;
    show.lightPosition[1] = y;
    show.lightPosition[2] = z;
}

void setFlash(ShowState& show, float level) {
    show.flashColor[0] = level;
    show.flashColor[1] = level;
    show.flashColor[2] = level;
}

// The scene before pauses its music, the new one resumes its own.
void ShowDirector::change(const SceneRow* from, const SceneRow& to) {
    if (from != nullptr)
        events_.push_back({ShowEvent::kTrackToggled, from->musicTrack});
    events_.push_back({ShowEvent::kTrackToggled, to.musicTrack});
    state_.showPending = false;
    state_.sceneMode = to.id;
    to.enter(state_);
}

// The track toggle is queued ahead of the end event, so it is applied before the program ends.
void ShowDirector::end(const SceneRow& last) {
    events_.push_back({ShowEvent::kTrackToggled, last.musicTrack});
    state_.sceneMode = SceneId::kNone;
    events_.push_back({ShowEvent::kShowEnded});
}

const ShowEvents& ShowDirector::step(double showTime, double frameTime) {
    const double t = showTime;
    const double dt = frameTime;
    const SceneTable& table = *scenes_;
    events_.clear();

    // Row 0 is read unchecked, so the table needs at least one row. A time exactly equal to the
    // start does not fire yet.
    if (t > table.rows[0].startSeconds && state_.showPending)
        change(nullptr, table.rows[0]);
    for (int i = 1; i < table.count; ++i) {
        const SceneRow& before = table.rows[i - 1];
        // Requiring the preceding row's scene makes a change fire once: afterwards sceneMode no
        // longer matches.
        if (t > table.rows[i].startSeconds && scriptRuns(state_) && state_.sceneMode == before.id)
            change(&before, table.rows[i]);
    }
    const SceneRow& last = table.rows[table.count - 1];
    if (t > table.endSeconds && scriptRuns(state_) && state_.sceneMode == last.id)
        end(last);

    // Tested again because end() may just have set kNone; the closing step then runs no script.
    if (scriptRuns(state_)) {
        const SceneRow* row = findSceneRow(table, state_.sceneMode);
        if (row != nullptr) {
            events_.push_back({ShowEvent::kTrackUpdated, row->musicTrack});
            row->script(state_, t, dt, events_);
        }
    }
    return events_;
}
