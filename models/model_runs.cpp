#include "models/model_runs.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds a step that always runs: whatever record sends, in a list of its own.
template <typename Record>
void appendAlwaysStep(ModelRuns* runs, Record record) {
    runs->steps.push_back({recordDisplayList(record), true, {}});
}

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// Column-major 4 x 4, as GL keeps its matrices.
struct Matrix {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

// The matrix glRotatef(degrees, x, y, z) multiplies by, for a unit axis.
Matrix rotation(double degrees, double x, double y, double z) {
    const double a = degrees * kDegreesToRadians;
    const double c = std::cos(a);
    const double s = std::sin(a);
    Matrix r;
    r.m[0] = x * x * (1 - c) + c;
    r.m[1] = y * x * (1 - c) + z * s;
    r.m[2] = x * z * (1 - c) - y * s;
    r.m[4] = x * y * (1 - c) - z * s;
    r.m[5] = y * y * (1 - c) + c;
    r.m[6] = y * z * (1 - c) + x * s;
    r.m[8] = x * z * (1 - c) + y * s;
    r.m[9] = y * z * (1 - c) - x * s;
    r.m[10] = z * z * (1 - c) + c;
    return r;
}

Matrix placement(const SceneModel& model) {
    Matrix t;
    t.m[12] = model.position.x;
    t.m[13] = model.position.y;
    t.m[14] = model.position.z;
    Matrix m = multiply(t, rotation(model.rotation.x, 1, 0, 0));
    m = multiply(m, rotation(model.rotation.y, 0, 1, 0));
    return multiply(m, rotation(model.rotation.z, 0, 0, 1));
}

void grow(WorldBox& box, bool& empty, const Matrix& m, const Vector3& p, float scale) {
    const double v[3] = {scale * p.x, scale * p.y, scale * p.z};
    double world[3];
    for (int r = 0; r < 3; ++r) {
        world[r] = m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2] + m.m[12 + r];
    }
    for (int r = 0; r < 3; ++r) {
        if (empty) {
            box.low[r] = box.high[r] = world[r];
        } else {
            box.low[r] = std::min(box.low[r], world[r]);
            box.high[r] = std::max(box.high[r], world[r]);
        }
    }
    empty = false;
}

bool coversEveryVertex(const ModelObject& object) {
    const size_t vertices = object.vertices.size();
    return object.normals.size() >= vertices &&
           static_cast<size_t>(std::max(object.texCoordCount, 0)) >= vertices;
}

// What the model's faces leave as current attributes, in drawing order.
struct Current {
    bool normalSet = false;
    bool texCoordSet = false;
    bool colourFromMaterial = false;
    Vector3 normal;
    Vector2 texCoord;
    const unsigned char* colour = nullptr;
};

// Runs of at most `length` faces of one span, each with its box; `current`
// follows what they leave as current attributes. Runs that must not be left
// out (`always`) are steps that always run.
void appendSpanRuns(SceneModel& model, const ModelObject& object, const MaterialSpan& span,
                    size_t length, bool always, const Matrix& m, Current& current,
                    ModelRuns* runs) {
    const bool coloured =
        !span.textured && span.materialIndex >= 0 && span.materialIndex < model.data.materialCount;
    current.colourFromMaterial = false;  // the span's state step set white
    const size_t spanEnd = span.first + span.count;
    for (size_t first = span.first; first < spanEnd; first += std::max<size_t>(length, 1)) {
        ModelRunStep step;
        step.always = always;
        bool empty = true;
        const size_t end = std::min(spanEnd, first + std::max<size_t>(length, 1));
        for (size_t f = first; f < end; ++f) {
            for (int32_t v : object.faces[f].vertexIndex) {
                grow(step.box, empty, m, object.vertices[v], model.scale);
                if (v < static_cast<int32_t>(object.normals.size())) {
                    current.normalSet = true;
                    current.normal = object.normals[v];
                }
                if (span.textured && v < object.texCoordCount) {
                    current.texCoordSet = true;
                    current.texCoord = object.texCoords[v];
                } else if (coloured) {
                    current.colourFromMaterial = true;
                    current.colour = model.data.materials[span.materialIndex].colour;
                }
            }
        }
        step.list =
            recordDisplayList([&] { model.drawSpanFaces(object, span, first, end - first); });
        runs->steps.push_back(step);
    }
}

// The steps of model added after those runs already has.
void appendModelRuns(SceneModel& model, int facesPerRun, ModelRuns* runs) {
    const size_t runLength = static_cast<size_t>(std::max(facesPerRun, 1));
    const Matrix m = placement(model);

    appendAlwaysStep(runs, [&] {
        glPushMatrix();
        glTranslatef(model.position.x, model.position.y, model.position.z);
        glRotatef(model.rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(model.rotation.y, 0.0f, 1.0f, 0.0f);
        glRotatef(model.rotation.z, 0.0f, 0.0f, 1.0f);
    });
    Current current;
    for (const ModelObject& object : model.data.objects) {
        const bool covered = coversEveryVertex(object);
        const size_t length = covered ? runLength : object.faces.size();
        const std::vector<MaterialSpan> spans = model.materialSpans(object);
        // An object that cannot be split keeps each span whole, and with
        // several spans none may be left out: the next one starts from the
        // current values the one before left.
        const bool always = !covered && spans.size() > 1;
        for (const MaterialSpan& span : spans) {
            appendAlwaysStep(runs, [&] { model.setSpanState(span); });
            appendSpanRuns(model, object, span, length, always, m, current, runs);
        }
    }
    appendAlwaysStep(runs, [&] {
        glPopMatrix();
        if (current.normalSet)
            glNormal3f(current.normal.x, current.normal.y, current.normal.z);
        if (current.texCoordSet)
            glTexCoord2f(current.texCoord.u, current.texCoord.v);
        if (current.colourFromMaterial)
            glColor3ub(current.colour[0], current.colour[1], current.colour[2]);
    });
}

}  // namespace

void recordModelRuns(SceneModel& model, GLuint sourceList, int facesPerRun, ModelRuns* runs) {
    deleteModelRuns(runs);
    runs->sourceList = sourceList;
    runs->sourceObjects = model.data.objects.data();
    appendModelRuns(model, facesPerRun, runs);
}

void deleteModelRuns(ModelRuns* runs) {
    for (const ModelRunStep& step : runs->steps) {
        if (step.list != 0 && glIsList(step.list))
            glDeleteLists(step.list, 1);
    }
    runs->steps.clear();
    runs->sourceList = 0;
    runs->sourceObjects = nullptr;
}
