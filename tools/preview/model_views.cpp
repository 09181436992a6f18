/*
 * Draws the model three times side by side into the current GL context. The buffers are cleared
 * once and one bounding sphere is measured from the model's faces, then each view gets its own
 * strip of the window, projection, light and camera. All three views share that sphere, so the
 * model keeps one centre and nearly one scale across the picture.
 */
#include "tools/preview/model_views.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kFieldOfViewDegrees = 30.0;
constexpr double kElevationDegrees = 20.0;
constexpr double kViewAzimuthsDegrees[3] = {0.0, 120.0, 240.0};
constexpr double kMargin = 1.08;  // room around the bounding sphere
const GLfloat kBackground[4] = {0.08f, 0.1f, 0.16f, 1.0f};

struct Sphere {
    double centre[3] = {0, 0, 0};
    double radius = 1.0;
};

// The sphere around the box of every vertex a face uses.
Sphere boundingSphere(const ModelData& data) {
    double low[3] = {0, 0, 0};
    double high[3] = {0, 0, 0};
    // While this is true the next vertex replaces the zeros, so a model far from the origin does
    // not get a box stretched back to it.
    bool empty = true;
    for (const ModelObject& object : data.objects) {
        for (const ModelFace& face : object.faces) {
            for (int32_t v : face.vertexIndex) {
                const Vector3& p = object.vertices[v];
                const double point[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a) {
                    low[a] = empty ? point[a] : std::min(low[a], point[a]);
                    high[a] = empty ? point[a] : std::max(high[a], point[a]);
                }
                empty = false;
            }
        }
    }
    Sphere sphere;
    double squared = 0;
    for (int a = 0; a < 3; ++a) {
        sphere.centre[a] = (low[a] + high[a]) / 2;
        // Sums the squared sides of the box, whose half diagonal becomes the radius: sides 2, 2
        // and 1 give 9, so 1.5.
        squared += (high[a] - low[a]) * (high[a] - low[a]);
    }
    // A single point, or nothing at all, still gets a view of some size.
    sphere.radius = squared > 0 ? std::sqrt(squared) / 2 : 1.0;
    return sphere;
}

// Light 0 as a key light above and to the left of the eye, set in eye space.
void setKeyLight() {
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat direction[4] = {-0.4f, 0.6f, 0.7f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
}

void drawView(SceneModel& model, const Sphere& sphere, double azimuthDegrees, int x, int width,
              int height) {
    glViewport(x, 0, width, height);
    const double aspect = static_cast<double>(width) / height;
    const double halfFov = kFieldOfViewDegrees / 2 * kDegreesToRadians;
    // The sphere fits the narrower of the two fields of view.
    const double narrower = std::min(halfFov, std::atan(std::tan(halfFov) * aspect));
    // Sine, not tangent, because the edge rays touch the sphere's side rather than its middle. A
    // square view has a half angle of 15 degrees, so the eye stands about 4.17 radii away.
    const double distance = sphere.radius * kMargin / std::sin(narrower);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewDegrees, aspect,
                   std::max(distance - 2 * sphere.radius, distance * 0.01),
                   distance + 2 * sphere.radius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL transforms a light's position by the modelview matrix of the moment. Set between the
    // identity and gluLookAt, the light stays fixed to the eye; set later, it would stay fixed to
    // the model.
    setKeyLight();
    const double a = azimuthDegrees * kDegreesToRadians;
    const double e = kElevationDegrees * kDegreesToRadians;
    const double* c = sphere.centre;
    gluLookAt(c[0] + distance * std::cos(e) * std::sin(a), c[1] + distance * std::sin(e),
              c[2] + distance * std::cos(e) * std::cos(a), c[0], c[1], c[2], 0, 1, 0);
    model.drawMesh();
}

}  // namespace

void drawModelViews(SceneModel& model, int width, int height) {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glViewport(0, 0, width, height);
    // Done once, before the views: glClear ignores the viewport, so clearing per view would wipe
    // the strips already drawn.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Sphere sphere = boundingSphere(model.data);
    const int viewWidth = width / 3;
    for (int view = 0; view < 3; ++view) {
        // The last view takes the pixels the division leaves over.
        const int x = view * viewWidth;
        // A width of 1000 gives strips of 333, 333 and 334 pixels.
        const int w = view == 2 ? width - x : viewWidth;
        drawView(model, sphere, kViewAzimuthsDegrees[view], x, w, height);
    }
    glDisable(GL_TEXTURE_2D);
}
