// Runs of the real fountain-preview on small models made with the chunk
// builder: what it prints, the picture it writes and its exit status.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/chunk_builder.h"
#include "support/image_fixtures.h"
#include "support/model_fixtures.h"

namespace {

// Runs the built preview program as a separate process on models written for each test, then
// judges it by what a user would get: exit status, printed text and picture. A test writes its
// files under relative names, `runPreview` starts the program through the shell with its two
// output streams sent to files, and the `ToolRun` it returns holds their text. Pictures are read
// back through `loadPicture` and judged by counting pixels of a colour, not by comparing with a
// stored image. The tests, the program and the readers must therefore share one working directory,
// and each run overwrites the output text of the run before.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

std::string readText(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool in the working directory; `environment` goes before it.
ToolRun runPreview(const std::string& arguments, const std::string& environment = "") {
    // The program's path is quoted, so it may hold spaces; the arguments are not, so the shell
    // splits them into words. With input from /dev/null the program cannot wait for a key.
    const std::string command = environment + " '" FOUNTAIN_PREVIEW_BIN "' " + arguments +
                                " >out.txt 2>errors.txt </dev/null";
    const int status = std::system(command.c_str());
    ToolRun run;
    // The status is that of the shell. It becomes -1 if the shell did not exit normally or could
    // not be started, which matches none of the statuses the tests expect.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText("out.txt");
    run.errors = readText("errors.txt");
    return run;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first
    // There is no bounds check, so callers assert the picture's size first. In a picture 600 wide,
    // pixel (10, 2) starts at byte 3 * (2 * 600 + 10) = 3630.
    const unsigned char* at(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
};

// The fixtures are written and the pictures read with DevIL.
class ImageLibrary : public testing::Environment {
  public:
    void SetUp() override { ilInit(); }
};
// Initialising this pointer is what registers the environment, before main runs the tests.
// GoogleTest owns the object and deletes it.
testing::Environment* const s_imageLibrary = testing::AddGlobalTestEnvironment(new ImageLibrary);

// A picture that is missing or cannot be decoded comes back with width 0 and no pixels; tests use
// that width to tell that no picture was written.
Picture loadPicture(const std::string& path) {
    Picture picture;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Has to be set before the load, since DevIL turns the rows while loading. Without it a format
    // stored bottom row first could arrive upside down.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    if (ilLoadImage(path.c_str())) {
        picture.width = ilGetInteger(IL_IMAGE_WIDTH);
        picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
        picture.rgb.resize(size_t(picture.width) * picture.height * 3);
        // Converts to three bytes per pixel whatever the file holds, so the buffer of width *
        // height * 3 fits exactly.
        ilCopyPixels(0, 0, 0, picture.width, picture.height, 1, IL_RGB, IL_UNSIGNED_BYTE,
                     picture.rgb.data());
    }
    ilDeleteImages(1, &image);
    return picture;
}

// A cube of side 2 around (0, 1, 0), its bottom and side faces in group
// "Red" and its top faces in group "Blue".
Bytes boxFile() {
    // Corners 0 to 3 are the bottom and 4 to 7 lie straight above them, so corner i + 4 is over
    // corner i.
    const std::vector<FilePoint> corners = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                            {-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}};
    // The order matters, because the groups below pick faces by position: 0 and 1 are the bottom,
    // 2 to 9 the sides, 10 and 11 the top. Every triangle runs counterclockwise seen from outside
    // the cube; {4, 5, 6}, for one, faces up.
    const std::vector<FileTriangle> faces = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4},
                                             {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6},
                                             {3, 0, 4}, {3, 4, 7}, {4, 5, 6}, {4, 6, 7}};
    Chunk faceList = faceChunk(faces);
    faceList.add(faceGroupChunk("Red", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    faceList.add(faceGroupChunk("Blue", {10, 11}));
    Chunk mesh = Chunk(chunk_id::kMesh).add(vertexChunk(corners)).add(faceList);
    return modelFile({materialChunk("Red", {220, 30, 30}), materialChunk("Blue", {30, 30, 220}),
                      Chunk(chunk_id::kObject).text("Box").add(mesh)});
}

bool isBackground(const unsigned char* p) {
    // The bytes are promoted to int, so the differences may be negative. The margin of 2 takes
    // (22, 24, 43) as background but not (23, 26, 41).
    return std::abs(p[0] - 20) <= 2 && std::abs(p[1] - 26) <= 2 && std::abs(p[2] - 41) <= 2;
}

}  // namespace

TEST(PreviewTool, DrawsTheModelFromThreeSidesAndSaysWhatItRead) {
    ScratchDataDir scratch;
    writeFileBytes("box.3DS", boxFile());
    // A picture of 600x200 holds the three views side by side, each 200 pixels square.
    const ToolRun run = runPreview("box.3DS -o box.png --size 600x200");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(contains(run.out, "box.3DS: 1 object, 8 vertices, 12 faces, 2 materials\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "object \"Box\": 8 vertices, 12 faces, 2 material groups"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "material \"Blue\": colour 30 30 220, no texture")) << run.out;

    const Picture picture = loadPicture("box.png");
    // Both sizes are asserted, not just expected, because the loops below read fixed columns and
    // rows without a check.
    ASSERT_EQ(picture.width, 600);
    ASSERT_EQ(picture.height, 200);
    for (int view = 0; view < 3; ++view) {
        int covered = 0, red = 0, blue = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 200 * view; x < 200 * (view + 1); ++x) {
                const unsigned char* p = picture.at(x, y);
                if (isBackground(p))
                    continue;
                ++covered;
                // Comparing channels with each other makes the test independent of the lighting:
                // (220, 30, 30) shaded to (110, 15, 15) still counts as red, and a grey or black
                // pixel counts as neither.
                red += p[0] > 2 * p[2] ? 1 : 0;
                blue += p[2] > 2 * p[0] ? 1 : 0;
            }
        }
        // Framed to fit: the cube fills a good part of each view, lit sides
        // and top in their groups' colours.
        EXPECT_GT(covered, 200 * 200 / 6) << "view " << view;
        // Of a view's 40000 pixels more than 6666 and fewer than 36000 must be covered, so a tiny
        // cube fails and so does one that overflows its view.
        EXPECT_LT(covered, 200 * 200 * 9 / 10) << "view " << view;
        EXPECT_GT(red, covered / 3) << "view " << view;
        EXPECT_GT(blue, covered / 20) << "view " << view << ": the top is seen from above";
    }
    // The views see different sides: the first and second differ.
    int differing = 0;
    // Compares the same spot in the first two views, 200 columns apart. Only red differences above
    // 8 count, so slight rounding does not pass for another side.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x)
            differing += std::abs(picture.at(x, y)[0] - picture.at(x + 200, y)[0]) > 8 ? 1 : 0;
    }
    EXPECT_GT(differing, 200);
}

TEST(PreviewTool, SaysWhichTexturesWereFound) {
    ScratchDataDir scratch;
    writeTextureNamesImages();
    writeFileBytes("Data/Models/names.3DS", textureNamesFile());
    const ToolRun run = runPreview("Data/Models/names.3DS --size 300x100");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const char* line : {"texture \"DEPOT_FR.TGA\": found Data/Textures/depot_fr.tga\n",
                             "texture \"road.RGB\": found Data/Textures/road.tga\n",
                             "texture \".\\sign.jpg\": found Data/Textures/sign.jpg\n",
                             "texture \"lost.png\": not found\n"}) {
        EXPECT_TRUE(contains(run.out, line)) << line << "\n" << run.out;
    }
    // The missing texture is named on the error stream too, yet the status asserted above is 0: it
    // does not make the run fail.
    EXPECT_TRUE(contains(run.errors, "material \"Tex3\": texture \"lost.png\" not found"))
        << run.errors;
    // Without -o the picture goes to the working directory, not beside the model, named after the
    // model without its folder and extension.
    EXPECT_EQ(loadPicture("names-preview.png").width, 300) << "the default name";
}

// A model downloaded with its textures in its own folder: they are found
// there, by the same rules of case, extension and folder part, before those
// of the same names under Data/Textures/ (here in another colour).
TEST(PreviewTool, FindsTexturesBesideTheModelFirst) {
    ScratchDataDir scratch;
    std::filesystem::create_directories("download/parts");
    const char* const beside[3] = {"download/depot_fr.tga", "download/road.tga",
                                   "download/sign.jpg"};
    const char* const decoys[3] = {"Data/Textures/depot_fr.tga", "Data/Textures/road.tga",
                                   "Data/Textures/sign.jpg"};
    // None of the decoys may win where a copy lies beside the model, so a colour was chosen that
    // the three dominance tests below reject.
    const Rgb yellow = {220, 220, 0};
    for (int i = 0; i < 3; ++i) {
        writeSolidImage(beside[i], 16, 16, kTextureNamesColours[i]);
        writeSolidImage(decoys[i], 16, 16, yellow);
    }
    // This one has no copy in the download folder, so the search must go on to Data/Textures/ for
    // it.
    writeSolidImage("Data/Textures/lost.png", 16, 16, yellow);
    writeFileBytes("download/names.3DS", textureNamesFile());
    const ToolRun run = runPreview("download/names.3DS -o names.png --size 600x200");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const char* line : {"texture \"DEPOT_FR.TGA\": found download/depot_fr.tga\n",
                             "texture \"road.RGB\": found download/road.tga\n",
                             "texture \".\\sign.jpg\": found download/sign.jpg\n",
                             "texture \"lost.png\": found Data/Textures/lost.png\n"}) {
        EXPECT_TRUE(contains(run.out, line)) << line << "\n" << run.out;
    }
    const Picture picture = loadPicture("names.png");
    ASSERT_EQ(picture.width, 600);
    int red = 0, green = 0, blue = 0, yellowish = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int r = picture.at(x, y)[0], g = picture.at(x, y)[1], b = picture.at(x, y)[2];
            // The four classes exclude each other: yellow (220, 220, 0) fails the red test, as 220
            // is not above 3 * 220. The background (20, 26, 41) passes the limit of 40 in blue but
            // not 41 > 3 * 20.
            red += r > 40 && r > 3 * g && r > 3 * b ? 1 : 0;
            green += g > 40 && g > 3 * r && g > 3 * b ? 1 : 0;
            blue += b > 40 && b > 3 * r && b > 3 * g ? 1 : 0;
            yellowish += r > 40 && g > 40 && r > 3 * b && g > 3 * b ? 1 : 0;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(yellowish, 100) << "lost.png, found under Data/Textures/ alone";

    // Without the copies beside it, the model's textures come from Data/.
    for (const char* file : beside) std::filesystem::remove(file);
    // Same command as before, so the only change is the removed copies.
    const ToolRun fallback = runPreview("download/names.3DS -o names.png --size 600x200");
    ASSERT_EQ(fallback.exitCode, 0) << fallback.errors;
    EXPECT_TRUE(contains(fallback.out, "texture \"road.RGB\": found Data/Textures/road.tga\n"))
        << fallback.out;
}

TEST(PreviewTool, FilesItCannotReadEndWithStatusOne) {
    ScratchDataDir scratch;
    writeFileBytes("garbage.3DS", {'n', 'o', 't', ' ', '3', 'd', 's'});
    writeFileBytes("cut.3DS", cutKeyframerFile());
    struct Case {
        const char* file;
        const char* message;
        // Whether a picture is still written although the run ends with status 1.
        bool picture;
    } cases[] = {
        {"missing.3DS", "Unable to find the file: missing.3DS!", false},
        {"garbage.3DS", "Unable to load PRIMARY chuck from file: garbage.3DS!", false},
        {"cut.3DS", "'cut.3DS' is damaged; the picture shows what was read whole", true},
    };
    for (const Case& c : cases) {
        // A picture left by an earlier case would otherwise be taken for this one's.
        std::remove("out.png");
        const ToolRun run = runPreview(std::string(c.file) + " -o out.png --size 300x100");
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_TRUE(contains(run.errors, c.message)) << c.file << ": " << run.errors;
        // Width 0 stands for no readable picture, as `loadPicture` returns it.
        EXPECT_EQ(loadPicture("out.png").width, c.picture ? 300 : 0) << c.file;
    }
    EXPECT_TRUE(contains(runPreview("cut.3DS -o out.png --size 300x100").out, "2 objects"));
}

TEST(PreviewTool, BadArgumentsEndWithStatusTwo) {
    ScratchDataDir scratch;
    writeFileBytes("box.3DS", boxFile());
    // The empty string is a run without any file. An output path that cannot be written counts as
    // a bad argument, status 2, unlike a model that cannot be read, status 1.
    const char* cases[] = {"",
                           "box.3DS box.3DS",
                           "box.3DS --size 10x10",
                           "box.3DS --size 100x64",
                           "box.3DS --size big",
                           "box.3DS -o out.jpg",
                           "box.3DS -o",
                           "box.3DS --bogus",
                           "box.3DS -o /no/such/folder/out.png"};
    for (const char* arguments : cases) {
        const ToolRun run = runPreview(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_TRUE(contains(run.errors, "fountain-preview: ")) << arguments << run.errors;
        // Complaints go to the error stream alone, so a script reading the output gets nothing.
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
    const ToolRun help = runPreview("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(contains(help.out, "Usage: fountain-preview FILE.3DS")) << help.out;
    for (const char* option : {"--version", "-V"}) {
        const ToolRun version = runPreview(option);
        EXPECT_EQ(version.exitCode, 0) << option;
        EXPECT_TRUE(contains(version.out, "fountain-preview ")) << option << version.out;
        // The leading newline requires the commit to start a line of its own, after the line with
        // the name.
        EXPECT_TRUE(contains(version.out, "\ncommit ")) << option << version.out;
    }
}

TEST(PreviewTool, StartsItsOwnXvfbWithoutADisplay) {
    ScratchDataDir scratch;
    writeFileBytes("box.3DS", boxFile());
    // The prefix removes DISPLAY for this command only; the test process and later runs keep
    // theirs.
    const ToolRun run = runPreview("box.3DS --size 300x100", "env -u DISPLAY");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(contains(run.errors, "drawing on a private Xvfb screen of 300x100")) << run.errors;
    EXPECT_EQ(loadPicture("box-preview.png").height, 100);
}
