// The preview's textures: crafted files under a memory limit, each refused
// with one line and drawn in its material's colour; good files of every
// format drawn textured; and the child process that decodes them, which
// contains a decoder that spins, crashes or eats memory.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/chunk_builder.h"
#include "support/crafted_images.h"
#include "support/image_fixtures.h"
#include "tools/preview/contained_decoding.h"

namespace {

// Far above the seconds a run takes: only a hang reaches it.
constexpr int kHangSeconds = 120;
// The preview's own address space with two rasterizer threads is about
// 600 MB (GL and LLVM libraries, thread stacks and arenas); its decoders
// add 192 MB each at most.
constexpr long kAddressSpaceKb = 1024 * 1024;
// Compared with the peak that `runMeasured` reports, which Linux gives in kilobytes; hence 300 *
// 1024 for 300 MB.
constexpr long kMostResidentKb = 300 * 1024;

struct MeasuredRun {
    int exitCode = -1;  // -1: killed by a signal or at the hang limit
    long maxResidentKb = 0;
    std::string errors;
};

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the command under sh, killed at kHangSeconds; the resident size is
// the largest of the process and of the children it waited for.
MeasuredRun runMeasured(const std::string& command) {
    MeasuredRun run;
    const pid_t child = fork();
    if (child == 0) {
        // Gives the child a process group of its own, numbered by its pid, so that the kill below
        // reaches the shell and what it started without hitting the test itself.
        setpgid(0, 0);
        // The redirections follow the whole text, so in a list joined by && they apply to the last
        // command. Callers put exec before the program, which makes it take the shell's place: its
        // own status and any fatal signal are then what the parent sees.
        execl("/bin/sh", "sh", "-c", (command + " >out.txt 2>errors.txt </dev/null").c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the shell could not be started. _exit skips the exit handlers and
        // buffered output copied from the test process; exit would run them twice.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    int status = 0;
    rusage usage = {};
    // With WNOHANG, wait4 returns 0 while the child still runs. Once it has ended, the same call
    // collects it and fills in both status and usage.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-child, SIGKILL);
            // Waits without WNOHANG to collect the killed child, so no zombie stays behind; the
            // signal in its status turns into exit code -1.
            wait4(child, &status, 0, &usage);
            ADD_FAILURE() << "still running after " << kHangSeconds << " s: " << command;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxResidentKb = usage.ru_maxrss;
    run.errors = readText("errors.txt");
    return run;
}

// One square per image, in a row, each material red with its file.
Bytes squaresModel(const std::vector<CraftedImage>& images) {
    // Material i is named "M" + i and its square "S" + i; the crafted-files test rebuilds the
    // material names to find each image's line in the errors.
    std::vector<Chunk> content;
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string material = "M" + std::to_string(i);
        content.push_back(materialChunk(material, {220, 30, 30}, images[i].fileName));
        // Squares are 1 wide and start 1.2 apart, which leaves a gap of 0.2: square 2 spans 2.4 to
        // 3.4.
        const float x = 1.2f * float(i);
        // Two triangles share the diagonal from corner 0 to 2, and the texture coordinates lay the
        // whole image over the square once.
        content.push_back(objectChunk(
            "S" + std::to_string(i), {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 0, 1}, {x, 0, 1}},
            {{0, 1, 2}, {0, 2, 3}}, {material}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    }
    return modelFile(content);
}

struct Colours {
    int red = 0;    // the materials' colour, lit
    int green = 0;  // the good textures, lit
    int white = 0;  // the show's fallback texel
};

// Every count stays 0 if the picture cannot be loaded, so an expectation of zero pixels needs
// another beside it that demands some.
Colours countColours(const std::string& picture) {
    Colours colours;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (ilLoadImage(picture.c_str())) {
        // The walk below steps three bytes per pixel, which holds only after this conversion. Row
        // order does not matter for counting, so no origin is set.
        ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
        const unsigned char* p = ilGetData();
        const int pixels = ilGetInteger(IL_IMAGE_WIDTH) * ilGetInteger(IL_IMAGE_HEIGHT);
        for (int i = 0; i < pixels; ++i, p += 3) {
            colours.red += p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2] ? 1 : 0;
            colours.green += p[1] > 60 && p[1] > 3 * p[0] && p[1] > 3 * p[2] ? 1 : 0;
            // Counts bright pixels whose neighbouring channels differ by less than 12, so light
            // greys are included. The limit of 60 leaves out dark ones.
            colours.white += p[0] > 60 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
        }
    }
    ilDeleteImages(1, &image);
    return colours;
}

class PreviewTextures : public testing::Test {
  protected:
    static void SetUpTestSuite() { ilInit(); }

    // The preview of a model of squares textured with these images, under
    // the address-space limit.
    MeasuredRun preview(const std::vector<CraftedImage>& images) {
        for (const CraftedImage& image : images)
            writeFileBytes("Data/Textures/" + image.fileName, image.bytes);
        writeFileBytes("squares.3DS", squaresModel(images));
        // The limit is set in the shell and inherited by the program and its children, each
        // process having its own 1 GB. With && the program does not start if the limit cannot be
        // set. LP_NUM_THREADS holds Mesa's software rasterizer to two threads, as the size of the
        // limit assumes.
        return runMeasured("ulimit -v " + std::to_string(kAddressSpaceKb) +
                           " && LP_NUM_THREADS=2 exec '" FOUNTAIN_PREVIEW_BIN
                           "' squares.3DS -o squares.png --size 1800x300");
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    ScratchDataDir scratch_;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character after each match, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(PreviewTextures, CraftedFilesAreRefusedOneLineEachAndDrawnInTheirColour) {
    const std::vector<CraftedImage> images = craftedBadImages();
    const MeasuredRun run = preview(images);
    // Either status is accepted; a crash or a hang gives -1 and fails.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << "\n" << run.errors;
    EXPECT_LT(run.maxResidentKb, kMostResidentKb);
    for (size_t i = 0; i < images.size(); ++i) {
        // The closing quote after the number keeps "M1" from also matching the line for "M10".
        const std::string line = "fountain-preview: squares.3DS: material \"M" + std::to_string(i) +
                                 "\": texture \"Data/Textures/" + images[i].fileName +
                                 "\" refused: ";
        EXPECT_EQ(countOf(run.errors, line), 1u) << images[i].name << "\n" << run.errors;
    }
    const Colours colours = countColours("squares.png");
    EXPECT_GT(colours.red, 1000);
    // Any green would mean that a refused file was drawn as a texture after all.
    EXPECT_EQ(colours.green, 0);
    EXPECT_LT(colours.white, colours.red / 50) << "no square shows the white texel";
}

TEST_F(PreviewTextures, GoodFilesOfEveryFormatAreDrawnTextured) {
    // The grey files would show neither red nor green.
    std::vector<CraftedImage> images;
    for (const CraftedImage& image : craftedGoodImages()) {
        if (image.name.find("grey") == std::string::npos)
            images.push_back(image);
    }
    for (const CraftedImage& image : images)
        writeFileBytes("Data/Textures/" + image.fileName, image.bytes);
    // Files of DevIL's own writing, and one wider than the preview keeps.
    for (const char* name : {"devil.tga", "devil.png", "devil.jpg", "devil.bmp", "wide.png"}) {
        // Only "wide.png" begins with a w.
        const int width = name[0] == 'w' ? 5000 : 16;
        writeSolidImage(std::string("Data/Textures/") + name, width, 4, {0, 255, 0});
        // The bytes stay empty because the file is already on disk; `squaresModel` uses just the
        // file name.
        images.push_back({name, name, Bytes(), ImageFileFault::kNone, width, 4, false});
    }
    writeFileBytes("squares.3DS", squaresModel(images));
    // Runs without the address-space limit that `preview` sets.
    const MeasuredRun run =
        runMeasured("exec '" FOUNTAIN_PREVIEW_BIN "' squares.3DS -o squares.png --size 1800x300");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(contains(run.errors, "refused")) << run.errors;
    const Colours colours = countColours("squares.png");
    EXPECT_GT(colours.green, 1000);
    // The materials are red, so a single square left without its texture would show here.
    EXPECT_EQ(colours.red, 0);
}

TEST(ContainedDecoding, AnAnswerComesBackWhole) {
    std::vector<unsigned char> answer;
    const ImageFileCheck check = runContained(
        [](std::vector<unsigned char>& out) {
            // The vector and the returned check are both filled, to show that each makes its way
            // back from the child process.
            out.assign(100000, 7);
            ImageFileCheck passed;
            passed.width = 5;
            return passed;
        },
        ContainedLimits(), answer);
    EXPECT_TRUE(check.accepted()) << check.reason;
    EXPECT_EQ(check.width, 5);
    EXPECT_EQ(answer, std::vector<unsigned char>(100000, 7));
}

TEST(ContainedDecoding, ADecoderThatSpinsCrashesOrEatsMemoryIsARefusal) {
    ContainedLimits limits;
    // Processor time is far below the wall limit, so the spinning case must end by the former, and
    // its reason text tells the two apart.
    limits.cpuSeconds = 1;
    limits.wallSeconds = 20;
    limits.memoryBytes = 64 << 20;
    const struct {
        const char* what;
        ContainedWork work;
        const char* reason;
    } cases[] = {
        {"spins",
         [](std::vector<unsigned char>&) -> ImageFileCheck {
             // The volatile counter keeps the compiler from treating the endless loop as one
             // without effect and removing it.
             for (volatile unsigned i = 0;; i = i + 1) {
             }
         },
         "ran out of processor time"},
        {"crashes",
         [](std::vector<unsigned char>&) -> ImageFileCheck {
             raise(SIGSEGV);
             return {};
         },
         "died of signal 11"},
        {"eats memory",
         [](std::vector<unsigned char>& out) -> ImageFileCheck {
             // Grows by 16 MB at a time and writes every byte, so the memory is really used; the
             // vector alone reaches the limit of 64 MB at the fourth step.
             for (;;) out.resize(out.size() + (16 << 20), 1);
         },
         "ran out of memory"},
    };
    for (const auto& c : cases) {
        // Starts with one byte in it, so finding it empty afterwards proves that a refusal clears
        // the answer.
        std::vector<unsigned char> answer = {1};
        const auto start = std::chrono::steady_clock::now();
        const ImageFileCheck check = runContained(c.work, limits, answer);
        EXPECT_EQ(check.fault, ImageFileFault::kDecoderDied) << c.what;
        EXPECT_TRUE(contains(check.reason, c.reason)) << c.what << ": " << check.reason;
        EXPECT_TRUE(answer.empty()) << c.what;
        // Below the wall limit of 20 seconds, so no case may be ended by waiting that limit out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.what;
    }
}

TEST(ContainedDecoding, ADecoderThatWaitsIsStoppedAtTheWallLimit) {
    ContainedLimits limits;
    limits.wallSeconds = 1;
    std::vector<unsigned char> answer;
    const ImageFileCheck check = runContained(
        [](std::vector<unsigned char>&) -> ImageFileCheck {
            // A sleeping process uses hardly any processor time, so only the wall limit can end
            // it. The loop is there because pause returns after a handled signal.
            for (;;) pause();
        },
        limits, answer);
    EXPECT_EQ(check.fault, ImageFileFault::kDecoderDied);
    EXPECT_TRUE(contains(check.reason, "ran out of time (1 s)")) << check.reason;
}

TEST(ContainedDecoding, APictureWiderThanThePreviewKeepsIsShrunk) {
    ScratchDataDir scratch;
    // This test does not use the `PreviewTextures` fixture, so it starts DevIL itself.
    ilInit();
    writeSolidImage("wide.png", 5000, 6, {0, 200, 0});
    ILuint image = 0;
    ilGenImages(1, &image);
    // The decoded picture ends up in the image bound here, which the size and pixel checks below
    // read.
    ilBindImage(image);
    const ImageFileCheck check = decodeImageFileContained("wide.png", kLargestTextureSide);
    EXPECT_TRUE(check.accepted()) << check.reason;
    EXPECT_EQ(check.width, 5000) << "the file's own size";
    EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 1667);  // a third: 5000 / 3, rounded up
    EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), 2);
    // The second byte is the green of the first pixel; shrinking an image of one colour must leave
    // that colour unchanged.
    EXPECT_EQ(ilGetData()[1], 200);
    ilDeleteImages(1, &image);
}
