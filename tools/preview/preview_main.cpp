// fountain-preview: draws one 3DS model with the show's reader and drawing,
// from three sides, into a PNG, and prints what it read. It is the quick look
// for anyone who brings a model from a modelling program or a converter.
//
// The model is read twice: once before any display is opened, so that a file
// that cannot be read ends the tool at once, then by the show's loader with
// the GL context current, which uploads its textures. Each texture is
// decoded in a child process (tools/preview/contained_decoding.h).
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "app/show_driver.h"
#include "app/show_window.h"
#include "models/model_data.h"
#include "models/models.h"
#include "platform/platform.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/private_display.h"
#include "tools/preview/contained_decoding.h"
#include "tools/preview/model_report.h"
#include "tools/preview/model_views.h"
#include "tools/preview/preview_options.h"
#include "world/world.h"

namespace {

constexpr const char* kProgram = "fountain-preview";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

PrivateDisplay s_display;
bool s_glutStarted = false;

// GLUT's connection is closed before a private server ends: Xlib ends the
// process when its server goes away under it.
void closeDisplay() {
    if (s_glutStarted)
        glutExit();
    s_glutStarted = false;
    s_display.stop();
}

[[noreturn]] void fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    closeDisplay();
    std::exit(code);
}

// A model's textures are looked for beside it first, then where the show
// looks: Data/Textures/ of the working folder, of the program's folder and of
// the installed data.
void searchTexturesFrom(const std::string& model) {
    const size_t slash = model.find_last_of('/');
    std::vector<std::string> folders = {slash == std::string::npos ? "./"
                                                                   : model.substr(0, slash + 1)};
    for (const std::string& folder : dataFolderSearchOrder(".", runningProgramFolder()))
        folders.push_back(folder == "." ? "Data/Textures/" : folder + "/Data/Textures/");
    setTextureFolders(folders);
}

// The reader's notices are echoed to stderr; a tool shows no message boxes.
void quietNotices() {
    setNoticeRecorder([](const std::string&, const std::string&) {});
}

// A window of the picture's size on a screen that holds it, mapped, with the
// image library ready.
void openWindow(const PreviewOptions& o) {
    if (!currentDisplayHolds(o.width, o.height)) {
        std::string error;
        if (!s_display.start(o.width, o.height, &error))
            fail(kExitFailure, error);
        std::fprintf(stderr, "%s: drawing on a private Xvfb screen of %dx%d (display %s)\n",
                     kProgram, o.width, o.height, s_display.name().c_str());
    }
    WindowRequest window;
    window.title = kProgram;
    window.width = o.width;
    window.height = o.height;
    window.displayMode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;
    window.waitUntilMapped = true;
    s_glutStarted = true;
    const OpenedWindow opened = openShowWindow(window);
    if (opened.width != o.width || opened.height != o.height)
        fail(kExitFailure, "the display did not give a window of the picture's size");
    ilInit();
    ilutRenderer(ILUT_OPENGL);
}

// One line for each texture that could not be used; its material is drawn
// in its colour instead of the white texel the show would show.
void reportRefusedTextures(SceneModel& model, const std::string& file) {
    for (const RefusedTexture& refused : model.refusedTextures) {
        std::fprintf(stderr, "%s: %s: material \"%s\": texture \"%s\" refused: %s\n", kProgram,
                     file.c_str(), model.data.materials[refused.materialIndex].name,
                     refused.path.c_str(), refused.reason.c_str());
        model.untextureMaterial(refused.materialIndex);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const PreviewParse parsed = parsePreviewOptions(argc, argv);
    if (parsed.status == PreviewStatus::kHelp || parsed.status == PreviewStatus::kVersion) {
        std::fputs(
            (parsed.status == PreviewStatus::kHelp ? previewUsage() : previewVersion()).c_str(),
            stdout);
        return 0;
    }
    if (parsed.status == PreviewStatus::kError) {
        printUsageError(kProgram, parsed.message);
        return kExitUsage;
    }
    const PreviewOptions& o = parsed.options;
    const std::string problem = checkOutputWritable(o.output);
    if (!problem.empty())
        fail(kExitUsage, problem);

    quietNotices();
    searchTexturesFrom(o.model);
    SceneModel first;
    const bool whole = first.importFile(first.data, o.model.c_str());
    if (!whole && first.data.objects.empty() && first.data.materials.empty())
        fail(kExitFailure, "cannot read the 3DS file '" + o.model + "'");
    std::fputs(describeModel(first.data, o.model).c_str(), stdout);
    std::fflush(stdout);

    openWindow(o);
    SceneModel model;
    setImageFileDecoder(decodeImageFileContained);
    model.load(o.model.c_str());  // the show's loader: textures and their lines
    reportRefusedTextures(model, o.model);
    drawModelViews(model, o.width, o.height);
    if (!saveFramePng(o.output))
        fail(kExitFailure, "cannot write the picture '" + o.output + "'");
    std::fprintf(stderr, "%s: wrote %s (%dx%d)\n", kProgram, o.output.c_str(), o.width, o.height);
    closeDisplay();
    if (!whole) {
        std::fprintf(stderr, "%s: '%s' is damaged; the picture shows what was read whole\n",
                     kProgram, o.model.c_str());
        return kExitFailure;
    }
    return 0;
}
