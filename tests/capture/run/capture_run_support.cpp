/*
 * Prepares a folder for the capture tool, runs the tool there and measures what it wrote, leaving
 * the media work to ffmpeg and ffprobe in child processes. The constructor fills Data/ first,
 * since runCapture starts the tool in the current directory with relative paths. The read-outs
 * then go through commandOutput, and pitchOf works on the samples from decodeAudio.
 */
#include "capture_run_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Same order as kTrackNames: entry i is the pitch written into track i.
const int kToneHertz[3] = {220, 880, 1760};

namespace {

const char* const kTrackNames[3] = {
    "Brennock - Opening Theme.mp3",
    "Ostravel - Drift.mp3",
    "Quenmar - Depths.mp3",
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps spaces, as in the track names, within one shell word; the text must hold no single quote.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

// Appends by byte count, so zero bytes in raw audio survive. The exit status is dropped: a failing
// command shows only as short or empty output.
std::string commandOutput(const std::string& command) {
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, got);
    pclose(pipe);
    return result;
}

CaptureScratch::CaptureScratch() {
    // The build's generated data when it is there, else the texture fixtures:
    // a texture whose file is missing holds undefined pixels.
    const std::string data = FOUNTAIN_BUILD_DATA;
    // One skybox picture stands for the whole generated set.
    const bool generated = access((data + "/Skybox/sky_front.jpg").c_str(), R_OK) == 0;
    for (const char* sub : {"Particles", "Textures", "water", "Skybox", "Models"}) {
        DIR* dir = generated ? opendir((data + "/" + sub).c_str()) : nullptr;
        if (dir == nullptr)
            continue;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string target = data + "/" + sub + "/" + name;
            const std::string link = std::string("Data/") + sub + "/" + name;
            if (symlink(target.c_str(), link.c_str()) != 0)
                std::perror(link.c_str());
        }
        closedir(dir);
    }
    if (!generated)
        writeTextureFixtures();
    // The tones last 2, 3 and 4 s.
    for (int i = 0; i < 3; ++i) {
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=" +
            std::to_string(kToneHertz[i]) + ":sample_rate=44100:duration=" + std::to_string(2 + i) +
            " -ac 2 -c:a libmp3lame -b:a 192k " +
            quoted(std::string("Data/Music/") + kTrackNames[i]);
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "cannot make %s\n", kTrackNames[i]);
    }
}

ToolRun runCapture(const std::string& arguments, const std::string& environment) {
    const std::string errors = "capture_errors.txt";
    // The environment text comes first so that the shell applies it to this command alone.
    const std::string command =
        environment + " " FOUNTAIN_CAPTURE_BIN " " + arguments + " 2>" + errors;
    ToolRun run;
    const int status = std::system(command.c_str());
    // -1 lies outside the exit codes 0 to 255, so an abnormal end matches no expected code.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = readFile(errors);
    std::remove(errors.c_str());
    return run;
}

// Counting frames decodes the stream, which is what gives nb_read_frames a value. Line ends are
// stripped so that callers can compare the bare text.
std::string probe(const std::string& file, const std::string& stream, const std::string& field) {
    std::string value = commandOutput("ffprobe -v error -count_frames -select_streams " + stream +
                                      ":0 -show_entries stream=" + field +
                                      " -of default=noprint_wrappers=1:nokey=1 " + quoted(file));
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

std::string frameDigests(const std::string& file) {
    return commandOutput("ffmpeg -hide_banner -loglevel error -i " + quoted(file) +
                         " -map 0:v -f framemd5 - | grep -v '^#'");
}

std::vector<short> decodeAudio(const std::string& file) {
    const std::string raw = commandOutput("ffmpeg -hide_banner -loglevel error -i " + quoted(file) +
                                          " -map 0:a -f s16le -ar 44100 -ac 2 -");
    std::vector<short> samples(raw.size() / sizeof(short));
    std::copy(raw.data(), raw.data() + samples.size() * sizeof(short),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

// A sine changes sign twice per period: 220 Hz over 0.7 s gives about 308 crossings, and 308 / 2 /
// 0.7 is 220. Returns -1 when the window runs past the samples or holds under two frames.
double pitchOf(const std::vector<short>& stereo, double fromSeconds, double seconds) {
    const size_t first = static_cast<size_t>(fromSeconds * 44100);
    const size_t frames = static_cast<size_t>(seconds * 44100);
    if ((first + frames) * 2 > stereo.size() || frames < 2)
        return -1;
    int crossings = 0;
    for (size_t i = first + 1; i < first + frames; ++i) {
        if ((stereo[(i - 1) * 2] < 0) != (stereo[i * 2] < 0))
            ++crossings;
    }
    return crossings / 2.0 / seconds;
}
