// A placed model recorded as a sequence of display lists: per object and per
// material span of it the texture and colour state, then runs of consecutive
// faces, each with the world-space box around its placed corners. Replaying
// every step draws what the model's whole list draws, in the same order; a
// pass that sees only part of the world may leave out runs whose box it
// cannot see. State steps always
// run, and a closing step sets the current normal, texture coordinate and
// colour to what the whole list leaves, so leaving out runs changes nothing
// that is drawn afterwards.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "models/model_data.h"
#include "models/world_box.h"

struct ModelRunStep {
    GLuint list = 0;
    bool always = true;  // state, placement and closing steps
    WorldBox box;        // of a run of faces
};

struct ModelRuns {
    GLuint sourceList = 0;                       // the whole-model list these steps replay
    const ModelObject* sourceObjects = nullptr;  // recordModelRuns: the model's objects then
    std::vector<ModelRunStep> steps;
};

// Records model, as SceneModel::draw would draw it under the current
// modelview, into steps of at most facesPerRun faces. Objects whose normals or
// texture coordinates do not cover every vertex stay one run, since a split
// would start a run from another current value.
void recordModelRuns(SceneModel& model, GLuint sourceList, int facesPerRun, ModelRuns* runs);
// A new display list of whatever record sends.
template <typename Record>
GLuint recordDisplayList(Record record) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    record();
    glEndList();
    return list;
}
// Replays the steps, leaving out every run for which keep(box) is false.
template <typename Keep>
void drawModelRuns(const ModelRuns& runs, Keep keep) {
    for (const ModelRunStep& step : runs.steps) {
        if (step.always || keep(step.box))
            glCallList(step.list);
    }
}
// Deletes the lists and empties runs.
void deleteModelRuns(ModelRuns* runs);
