// Sky-box faces: each texel shows its sky function at the world direction
// through that texel, as the show's box maps it, so faces meet without seams.
// DevIL hands the show's texture the file's bottom row as t = 0, and our
// images store the top row first, so row r has t = 1 - (r + 0.5) / size.
#include <array>
#include <string>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "datagen/sky_functions.h"

namespace {

struct FaceCorner {
    double s, t;
    int x, y, z;  // -1 or +1: the low or high side of the box on that axis
};

// The show's box: texture coordinate and corner of each face's vertices.
const FaceCorner kFaceCorners[6][4] = {
    {{1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}},      // front
    {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, -1, 1, -1}, {0, 0, -1, -1, -1}},  // back
    {{1, 1, -1, 1, -1}, {0, 1, -1, 1, 1}, {0, 0, -1, -1, 1}, {1, 0, -1, -1, -1}},  // right
    {{0, 0, 1, -1, -1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, -1}},      // left
    {{0, 0, 1, 1, -1}, {1, 0, 1, 1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}},      // top
    {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, 1, -1, 1}, {0, 1, 1, -1, -1}},  // bottom
};

Vec3 cornerAt(int face, double s, double t) {
    for (const FaceCorner& corner : kFaceCorners[face]) {
        if (corner.s == s && corner.t == t)
            return {double(corner.x), double(corner.y), double(corner.z)};
    }
    return {};
}

struct SkySet {
    const char* names[6];
    Vec3 (*sky)(Vec3);     // supersampled
    Vec3 (*points)(Vec3);  // point lights added once per texel, or null
    int size;              // pixels per side
    int samplesPerAxis;    // per texel, to smooth star points and silhouette edges
};

// File names in face order; set 1 stores its right face as "lf" and its
// left face as "rt".
const SkySet kSkySets[3] = {
    {{"Skybox/sky_front.jpg", "Skybox/sky_back.jpg", "Skybox/sky_right.jpg", "Skybox/sky_left.jpg",
      "Skybox/sky_top.jpg", "Skybox/sky_bottom.jpg"},
     nightGardenSky,
     nightGardenStars,
     kSkyFaceSize,
     2},
    {{"Skybox/grnplsntft.tga", "Skybox/grnplsntbk.tga", "Skybox/grnplsntlf.tga",
      "Skybox/grnplsntrt.tga", "Skybox/grnplsntup.tga", "Skybox/grnplsntdn.tga"},
     islandDaySky,
     nullptr,
     kSkyFaceSize,
     2},
    {{"Skybox/front.jpg", "Skybox/back.jpg", "Skybox/right.jpg", "Skybox/left.jpg",
      "Skybox/top.jpg", "Skybox/bottom.jpg"},
     duskCloudSky,
     nullptr,
     kDuskSkyFaceSize,
     1},  // no sharp edges, and its texels are small
};

void writeSkyFace(const std::string& dataDir, int set, int face) {
    const int size = kSkySets[set].size;
    const int samples = kSkySets[set].samplesPerAxis;
    Image image(size, size, 3);
    const double inv = 1.0 / size;
    for (int row = 0; row < size; ++row) {
        for (int x = 0; x < size; ++x) {
            Vec3 sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double s = (x + (sx + 0.5) / samples) * inv;
                    const double t = 1.0 - (row + (sy + 0.5) / samples) * inv;
                    sum = sum + kSkySets[set].sky(skyboxTexelDirection(face, s, t));
                }
            }
            sum = sum * (1.0 / (samples * samples));
            if (kSkySets[set].points) {
                sum = sum + kSkySets[set].points(skyboxTexelDirection(face, (x + 0.5) * inv,
                                                                      1.0 - (row + 0.5) * inv));
            }
            uint8_t* p = image.at(x, row);
            p[0] = toByte(sum.x);
            p[1] = toByte(sum.y);
            p[2] = toByte(sum.z);
        }
    }
    saveImage(prepareOutputPath(dataDir, kSkySets[set].names[face]), image);
}

const AssetJobRegistrar registrar([] {
    for (int set = 0; set < 3; ++set) {
        // The cost grows with the samples: 512 x 512 texels of 2 x 2 cost 3.
        const double scale = kSkySets[set].size * kSkySets[set].samplesPerAxis / 1024.0;
        for (int face = 0; face < 6; ++face) {
            registerAssetJob(
                {kSkySets[set].names[face], 3.0 * scale * scale,
                 [set, face](const std::string& dataDir) { writeSkyFace(dataDir, set, face); }});
        }
    }
});

}  // namespace

Vec3 skyboxTexelDirection(int face, double s, double t) {
    // Every face maps (s, t) bilinearly onto its quad, and the quads are
    // parallelograms, so three corners fix the map.
    const Vec3 origin = cornerAt(face, 0, 0);
    const Vec3 alongS = cornerAt(face, 1, 0) - origin;
    const Vec3 alongT = cornerAt(face, 0, 1) - origin;
    return normalized(origin + alongS * s + alongT * t);
}
