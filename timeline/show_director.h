// The director: owns the show's state and steps it through the scene table,
// firing each scene's change once the show time passes its start and running
// the script of the scene being played.
#pragma once

#include "timeline/scene_row.h"
#include "timeline/show_events.h"
#include "timeline/show_state.h"

class ShowDirector {
  public:
    explicit ShowDirector(const SceneTable& scenes) : scenes_(&scenes) {}

    const ShowState& state() const { return state_; }
    // For the keys (the motion blur) and for tests and tools placing the show.
    ShowState& state() { return state_; }
    const SceneTable& scenes() const { return *scenes_; }

    // One step of the script at showTime, the seconds since the show started,
    // with the smoothed frame time in seconds. The changes test the scene as
    // the earlier changes of the same step left it, so one long frame can
    // pass several in order, and the new scene's script runs in the same
    // step. Returns what the step makes happen, valid until the next step.
    const ShowEvents& step(double showTime, double frameTime);

    // Back to the state the show starts with.
    void reset() { state_ = ShowState{}; }

  private:
    void change(const SceneRow* from, const SceneRow& to);
    void end(const SceneRow& last);

    const SceneTable* scenes_;
    ShowState state_;
    ShowEvents events_;
};
