// Preview renders of the generated models: each is loaded with the show's
// loader (textures included), placed as the scene places it, lit by one
// light and drawn from three sides into PNG files under
// modelgen_previews/ in the build tree, for looking at. The check is on the
// pixels: the model fills a fair part of the frame, and it is lit (not
// black) with visible shading.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "models/model_data.h"
#include "support/gl_context.h"
#include "support/placed_geometry.h"

namespace {

struct Preview {
    const char* file;
    float scale;
    Vector3 position;
    float rotationY;
    bool additive;       // the lamp glass is drawn additively by the show
    double minCoverage;  // share of the frame; slender posts fill little of it
    int litLevel;        // mean channel a lit pixel reaches (dark iron is dark)
    double minSpread;    // brightness spread over the model's pixels
};

const Preview kPreviews[] = {
    {"spring2.3DS", 1.0f, {0.07f, 0, 0.21f}, 180.0f, false, 0.05, 60, 10.0},
    {"gardendoor.3DS", 0.0008f, {-0.2f, 0.7f, 19.6f}, 90.0f, false, 0.02, 60, 10.0},
    {"lamp.3DS", 0.032f, {-1.4f, 0, 14.8f}, 0, false, 0.01, 20, 5.0},
    {"lamp_lamp.3DS", 0.032f, {-1.4f, 0, 14.8f}, 0, true, 0.05, 60, 3.0},
    {"lampX5.3DS", 0.07f, {-1.3f, 11.7f, 33}, 0, false, 0.01, 20, 5.0},
    {"lampX5_lamps.3DS", 0.07f, {-1.3f, 11.7f, 33}, 0, true, 0.005, 60, 3.0},
    {"rock.3DS", 6.0f, {0, 0, 0}, 0, false, 0.05, 60, 10.0},
    {"rock+gras.3DS", 6.0f, {0, 0, 0}, 0, false, 0.05, 60, 10.0},
    {"palme.3DS", 0.15f, {0, 4.45f, 0}, 0, false, 0.03, 40, 10.0},
    {"elf.3DS", 0.04f, {0, 0, 0}, 0, false, 0.03, 60, 10.0},
};

// Keeps the working directory at the generated tree's parent while a model
// loads its textures from Data/Textures/.
class GeneratedDataDir {
  public:
    GeneratedDataDir() {
        char buffer[4096];
        previous_ = getcwd(buffer, sizeof buffer) ? buffer : ".";
#ifdef FOUNTAIN_GENERATED_DATA_PARENT
        EXPECT_EQ(chdir(FOUNTAIN_GENERATED_DATA_PARENT), 0);
#endif
    }
    ~GeneratedDataDir() {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
    }

  private:
    std::string previous_;
};

}  // namespace

TEST(ModelPreviews, EveryModelRendersLitFromThreeSides) {
    GeneratedDataDir dataDir;
    mkdir("modelgen_previews", 0755);
    for (const Preview& p : kPreviews) {
        SCOPED_TRACE(p.file);
        std::string path = std::string("Data/Models/") + p.file;
        PlacedModel placed =
            readPlacedModel(path, p.scale, {p.position.x, p.position.y, p.position.z}, p.rotationY);
        ASSERT_GT(placed.faceCount, 0);
        WorldPoint lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (const auto& o : placed.objectVertices) {
            for (const WorldPoint& v : o) {
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
        }
        WorldPoint centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        double size = std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) +
                                (hi.z - lo.z) * (hi.z - lo.z));
        SceneModel model;
        model.load(path.c_str());
        model.scale = p.scale;
        model.position = p.position;
        model.rotation = {0, p.rotationY, 0};
        const double azimuths[3] = {90.0, 210.0, 330.0};
        for (int view = 0; view < 3; ++view) {
            glViewport(0, 0, kTestWidth, kTestHeight);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(40.0, double(kTestWidth) / kTestHeight, size * 0.05, size * 10);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            double a = azimuths[view] * 3.14159265358979 / 180.0;
            double d = size * 1.25;
            WorldPoint eye{centre.x + d * std::cos(a), centre.y + d * 0.35,
                           centre.z + d * std::sin(a)};
            gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
            glClearColor(0.08f, 0.1f, 0.16f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_COLOR_MATERIAL);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1};
            const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
            // A key light above and to the side of the viewer.
            const GLfloat light[4] = {float(eye.x + size * std::sin(a)), float(centre.y + size * 2),
                                      float(eye.z - size * std::cos(a)), 1};
            glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
            glLightfv(GL_LIGHT0, GL_POSITION, light);
            if (p.additive) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            }
            model.draw();
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            std::vector<unsigned char> rgb = readBackBuffer();
            int covered = 0;
            int lit = 0;
            double sum = 0, sum2 = 0;
            for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
                bool background = std::abs(rgb[i] - 20) <= 2 && std::abs(rgb[i + 1] - 26) <= 2 &&
                                  std::abs(rgb[i + 2] - 41) <= 2;
                if (!background) {
                    ++covered;
                    double lum = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3.0;
                    lit += lum > p.litLevel ? 1 : 0;
                    sum += lum;
                    sum2 += lum * lum;
                }
            }
            std::string name = std::string(p.file);
            name = name.substr(0, name.find('.'));
            saveBackBufferPng("modelgen_previews/" + name + "_" + std::to_string(view) + ".png");
            const double pixels = double(kTestWidth) * kTestHeight;
            EXPECT_GT(covered / pixels, p.minCoverage) << "view " << view;
            ASSERT_GT(covered, 0);
            EXPECT_GT(double(lit) / covered, 0.2) << "view " << view;
            double mean = sum / covered;
            double spread = std::sqrt(std::max(0.0, sum2 / covered - mean * mean));
            // Shading and texture: not one flat colour.
            EXPECT_GT(spread, p.minSpread) << "view " << view;
        }
    }
}
