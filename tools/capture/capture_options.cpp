/*
 * Turns the command line into a checked CaptureOptions and supplies the arithmetic for frame
 * counts, pieces, jobs and file names. parseCaptureOptions first reads the options in turn,
 * checking each value by itself, and then checks them against each other, because options may come
 * in any order and a later --fps changes what an earlier --still means. Problems come back as a
 * message in ParseResult instead of being printed. The time limits come from the scene table
 * through showLengthSeconds. The figure from availableMemory can cap defaultJobs, and a job count
 * in turn goes into piecesForJobs and rasterizerThreadsPerJob.
 */
#include "tools/capture/capture_options.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "scenes/scene_table.h"

namespace {

constexpr const char* kDefaultVideo = "fountain.mp4";
constexpr const char* kDefaultLossless = "fountain.mkv";
constexpr int kMaximumJobs = 64;
// Limits only the number defaultJobs picks; --jobs itself may ask for as many as kMaximumJobs.
constexpr int kMaximumJobsByDefault = 8;
constexpr double kShortestDefaultPieceSeconds = 10.0;
constexpr int kPiecesPerJob = 4;
constexpr long long kJobBytesPerPixel = 720;
// Bounds how finely piecesForJobs cuts a range, while kShortestDefaultPieceSeconds bounds how many
// jobs defaultJobs starts.
constexpr double kShortestPieceSeconds = 5.0;
constexpr const char* kDefaultStill = "fountain-%t.png";

// The values start above the range of a char, so none can collide with the letters that
// getopt_long returns for the short options.
enum LongOnly {
    kFrom = 1000,
    kTo,
    kStill,
    kSeed,
    kHeadless,
    kLossless,
    kJobs,
    kPiece,
    kJoin,
    kReportFd
};

// The null third field makes getopt_long return the fourth one, which is the case label in
// parseCaptureOptions. The all-zero last entry ends the table and must stay last.
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"fps", required_argument, nullptr, 'r'},
    {"size", required_argument, nullptr, 's'},
    {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},
    {"still", required_argument, nullptr, kStill},
    {"seed", required_argument, nullptr, kSeed},
    {"headless", no_argument, nullptr, kHeadless},
    {"lossless", no_argument, nullptr, kLossless},
    {"jobs", required_argument, nullptr, kJobs},
    {"piece", required_argument, nullptr, kPiece},
    {"join", no_argument, nullptr, kJoin},
    {"report-fd", required_argument, nullptr, kReportFd},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Accepts the text only if strtod consumes all of it, so "30fps" fails at the 'f'. The target is
// written only on success, which leaves a default in place after bad input.
bool parseNumber(const char* text, double* value) {
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text, &end);
    // strtod also reads "inf" and "nan"; they are refused here because later range checks and
    // frame arithmetic need finite numbers.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// Demands a digit first because strtoul would skip blanks and accept a sign, turning "-1" into a
// huge positive value. Overflow shows up in errno.
bool parseUnsigned(const char* text, unsigned long* value) {
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *value = parsed;
    return true;
}

// Appends to the list, so a second --still adds its times to those of the first. An empty item, as
// in "1,,2", fails in parseNumber.
bool parseTimeList(const std::string& text, std::vector<double>* times) {
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        double value = 0.0;
        if (!parseNumber(item.c_str(), &value))
            return false;
        times->push_back(value);
    }
    // getline yields no item after a final comma, so "1,2," would pass as two times without the
    // look at the last character.
    return !times->empty() && text.back() != ',';
}

// "K/N" with 1 <= K <= N.
bool parsePiece(const std::string& text, int* piece, int* pieces) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    unsigned long k = 0, n = 0;
    // Text without a digit on either side of the slash, such as "/4" or "2/", fails here, and so
    // does a second slash, which lands in the N part.
    if (!parseUnsigned(text.substr(0, slash).c_str(), &k) ||
        !parseUnsigned(text.substr(slash + 1).c_str(), &n))
        return false;
    // The upper limit on N, with K no greater than N, also guarantees that both fit in an int for
    // the casts below.
    if (k < 1 || n < 1 || k > n || n > 100000)
        return false;
    *piece = static_cast<int>(k);
    *pieces = static_cast<int>(n);
    return true;
}

// Prints milliseconds and strips what carries no information: 280.000 becomes "280." and then
// "280", and 1.500 becomes "1.5". The zeros of 280 itself survive because the point stops the
// loop. With fps at most 1000, frames lie at least a millisecond apart, so different stills get
// different names.
std::string formatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string result = text;
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

// Starts from a fresh result, so the options read before the error are dropped and the caller gets
// defaults with the message.
ParseResult failure(const std::string& message) {
    ParseResult result;
    result.status = ParseStatus::kError;
    result.message = message;
    return result;
}

// The range and the stills only make sense inside the script.
std::string checkTimes(const CaptureOptions& o, bool fromGiven) {
    // Returns the first problem found, or an empty string. The start must lie strictly before the
    // end of the show, while --to and a still may fall exactly on it.
    if (o.from < 0.0 || o.from >= showLengthSeconds())
        return "--from must be at least 0 and below " + formatSeconds(showLengthSeconds()) +
               " show seconds";
    if (!o.toEnd) {
        if (o.to > showLengthSeconds())
            return "--to " + formatSeconds(o.to) + " is past the end of the show (" +
                   formatSeconds(showLengthSeconds()) + " s); leave --to out to run to the end";
        if (o.to <= o.from)
            return "--to (" + formatSeconds(o.to) + " s) must come after --from (" +
                   formatSeconds(o.from) + " s)";
        // A range can be positive and still be empty, because captureFrameCount ignores a sliver
        // within rounding: from 1 to 1.00000001 at 60 fps is 0.0000006 of a frame and counts as 0.
        if (captureFrameCount(o) < 1)
            return "the range from --from to --to holds no frame";
    }
    if (!o.stills.empty()) {
        // Uses the flag instead of comparing o.from with 0, so an explicit --from 0 is refused as
        // well.
        if (fromGiven || !o.toEnd)
            return "--still cannot be combined with --from or --to";
        for (double t : o.stills) {
            if (t < 0.0 || t > showLengthSeconds())
                return "still time " + formatSeconds(t) + " is outside the show (0 to " +
                       formatSeconds(showLengthSeconds()) + " s)";
        }
    }
    return "";
}

}  // namespace

// Runs in two stages: the loop stores and checks single values, and the code after it handles
// --join, snaps the stills, checks combinations and fills in the output name. The first problem
// ends the parse. Snapping comes before the time checks, and those before the piece check, which
// relies on a valid range.
ParseResult parseCaptureOptions(int argc, char** argv) {
    ParseResult result;
    CaptureOptions& o = result.options;
    bool fromGiven = false;
    bool outputGiven = false;
    // Options that say what to render, which --join takes from the pieces.
    std::string renderOption;

    optind = 0;  // full reset, so the parser can run more than once per process
    // Keeps getopt_long from printing its own messages; errors are reported through the result.
    opterr = 0;
    int code = 0;
    // The leading colon in the short options makes a missing value come back as ':' instead of
    // '?', so it gets its own message.
    while ((code = getopt_long(argc, argv, ":o:r:s:hV", kLongOptions, nullptr)) != -1) {
        // optarg is null for options without a value, and a std::string must not be built from a
        // null pointer.
        const std::string argument = optarg != nullptr ? optarg : "";
        switch (code) {
            case 'o':
                if (argument.empty())
                    return failure("the output file name is empty");
                o.output = argument;
                outputGiven = true;
                break;
            case 'r':
                // Only the latest such option is remembered, which is enough for --join to refuse
                // it and name one in the message.
                renderOption = "--fps";
                if (!parseNumber(optarg, &o.fps) || o.fps <= 0.0 || o.fps > kMaximumFps)
                    return failure("--fps wants a number of frames per second above 0 and up to " +
                                   formatSeconds(kMaximumFps) + ", not '" + argument + "'");
                break;
            case 's':
                renderOption = "--size";
                if (!parseSize(argument, &o.width, &o.height))
                    return failure("--size wants WIDTHxHEIGHT in pixels, not '" + argument + "'");
                // Kept apart from the syntax check so that a well-formed size outside the limits
                // gets a message with the limit it breaks.
                if (o.width < kMinimumCaptureSide || o.height < kMinimumCaptureSide)
                    return failure("--size " + argument +
                                   " is too small: both sides must be at least " +
                                   std::to_string(kMinimumCaptureSide) + " pixels");
                if (o.width > kMaximumCaptureSide || o.height > kMaximumCaptureSide)
                    return failure("--size " + argument +
                                   " is too large: both sides must be at most " +
                                   std::to_string(kMaximumCaptureSide) + " pixels");
                break;
            case kFrom:
                renderOption = "--from";
                if (!parseNumber(optarg, &o.from))
                    return failure("--from wants a time in show seconds, not '" + argument + "'");
                fromGiven = true;
                break;
            case kTo:
                renderOption = "--to";
                if (!parseNumber(optarg, &o.to))
                    return failure("--to wants a time in show seconds, not '" + argument + "'");
                o.toEnd = false;
                break;
            case kStill:
                if (!parseTimeList(argument, &o.stills))
                    return failure("--still wants show seconds separated by commas, not '" +
                                   argument + "'");
                break;
            case kSeed: {
                renderOption = "--seed";
                unsigned long seed = 0;
                // unsigned long may be 64 bits wide, so the value is held to 32 bits before the
                // cast, which would otherwise drop the high bits silently.
                if (!parseUnsigned(optarg, &seed) || seed > 0xffffffffUL)
                    return failure("--seed wants a whole number from 0 to 4294967295, not '" +
                                   argument + "'");
                o.seed = static_cast<unsigned>(seed);
                break;
            }
            case kHeadless:
                o.headless = true;
                break;
            case kLossless:
                renderOption = "--lossless";
                o.lossless = true;
                break;
            case kJobs: {
                unsigned long jobs = 0;
                if (!parseUnsigned(optarg, &jobs) || jobs < 1 || jobs > kMaximumJobs)
                    return failure("--jobs wants a number of processes from 1 to " +
                                   std::to_string(kMaximumJobs) + ", not '" + argument + "'");
                o.jobs = static_cast<int>(jobs);
                // Recorded separately so that the later combination checks can tell a request on
                // the command line from the default of 0.
                o.jobsGiven = true;
                break;
            }
            case kPiece:
                if (!parsePiece(argument, &o.piece, &o.pieces))
                    return failure("--piece wants K/N, piece K of N with 1 <= K <= N, not '" +
                                   argument + "'");
                break;
            case kJoin:
                o.join = true;
                break;
            case kReportFd: {
                unsigned long fd = 0;
                // Starts at 3 because 0, 1 and 2 are standard input, output and error.
                if (!parseUnsigned(optarg, &fd) || fd < 3 || fd > 1024)
                    return failure("--report-fd wants a descriptor from 3 to 1024, not '" +
                                   argument + "'");
                o.reportFd = static_cast<int>(fd);
                break;
            }
            case 'h':
                // Ends the parse at once: options after --help are not looked at, while an error
                // before it has already been returned.
                result.status = ParseStatus::kHelp;
                return result;
            case 'V':
                result.status = ParseStatus::kVersion;
                return result;
            case ':':
                return failure(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                return failure(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    o.outputGiven = outputGiven;
    // Joining has its own rules and leaves before the range, still and default-name steps, which
    // apply to rendering only.
    if (o.join) {
        // The loop has consumed the options, so what is left from optind on are the piece files,
        // kept in the order given.
        for (int i = optind; i < argc; ++i) o.joinInputs.push_back(argv[i]);
        if (o.joinInputs.empty())
            return failure("--join wants the piece files after the options");
        if (!renderOption.empty())
            return failure("--join takes " + renderOption +
                           " from the pieces: leave it out (only -o goes with --join)");
        if (!o.stills.empty() || o.piece != 0 || o.jobsGiven)
            return failure("--join cannot be combined with --still, --piece or --jobs");
        // No default name is filled in on this path: without -o the output stays empty and
        // outputGiven is false.
        return result;
    }
    if (optind < argc)
        return failure(std::string("unexpected argument '") + argv[optind] +
                       "' (the output file goes after -o)");

    // Each still is the frame nearest to the time asked, named for that frame.
    for (double& t : o.stills) {
        // Times outside the show are left as typed, so that checkTimes can name the time the user
        // asked for.
        if (t >= 0.0 && t <= showLengthSeconds())
            t = stillFrameTime(t, o.fps);
    }
    // Two requests can snap to one frame: 1.001 and 1.002 at 60 fps both become 1. Sorting puts
    // equal times side by side, which std::unique needs to remove them.
    std::sort(o.stills.begin(), o.stills.end());
    o.stills.erase(std::unique(o.stills.begin(), o.stills.end()), o.stills.end());
    const std::string timeProblem = checkTimes(o, fromGiven);
    if (!timeProblem.empty())
        return failure(timeProblem);

    if (!o.stills.empty() && (o.lossless || o.jobsGiven || o.piece != 0))
        return failure("--still cannot be combined with --lossless, --jobs or --piece");
    if (o.piece != 0 && o.jobsGiven)
        return failure("--piece is one piece in this process: it cannot be combined with --jobs");
    // Checked only after the range is known to be valid, since the count depends on --from, --to
    // and --fps. With at least as many frames as pieces, each piece can hold one.
    if (o.piece != 0 && o.pieces > captureFrameCount(o))
        return failure("--piece " + std::to_string(o.piece) + "/" + std::to_string(o.pieces) +
                       ": the range holds only " + std::to_string(captureFrameCount(o)) +
                       " frames, fewer than the pieces");
    // The order of the cases matters: a piece gets its .mov name even with --lossless, for example
    // fountain-piece-2-of-5.mov, before the choice between .mkv and .mp4 is reached.
    if (!outputGiven) {
        if (o.piece != 0)
            o.output = "fountain-piece-" + std::to_string(o.piece) + "-of-" +
                       std::to_string(o.pieces) + ".mov";
        else if (!o.stills.empty())
            o.output = kDefaultStill;
        else
            o.output = o.lossless ? kDefaultLossless : kDefaultVideo;
    }
    // Pieces are exempt because their default name ends in .mov even when they are lossless.
    if (o.lossless && o.piece == 0 && !endsWith(o.output, ".mkv"))
        return failure("the lossless video is Matroska: the output name '" + o.output +
                       "' must end in .mkv");
    // stillFileName depends on this check, because it cuts the last four characters off the name
    // as the ending.
    if (!o.stills.empty() && !endsWithPng(o.output))
        return failure("stills are PNG files: the output name '" + o.output + "' must end in .png");
    return result;
}

// Counts k from 0 while from + k / fps lies before the end. From 0 to 0.99 at 60 fps gives 59.4,
// rounded up to 60 frames, the last at 59/60 s. From 1 to 2 gives 60, and the frame at 2 s is left
// to a range that starts there.
long long captureFrameCount(const CaptureOptions& o) {
    const double to = o.toEnd ? showLengthSeconds() : o.to;
    // A frame that lands on `to` within rounding belongs to the next range.
    long long frames = static_cast<long long>(std::ceil((to - o.from) * o.fps - 1e-6));
    // Adds the end-change frame: 280 s at 60 fps gives 16800 frames and then 16801.
    if (o.toEnd)
        frames += 1;
    // An end before the start gives a negative count, which is reported as no frames.
    return std::max(frames, 0LL);
}

// Replaces each "%t", so "fountain-%t.png" at 12.5 s becomes "fountain-12.5.png". Without a mark,
// a single still keeps the name as given.
std::string stillFileName(const std::string& pattern, double showTime, bool several) {
    const std::string time = formatSeconds(showTime);
    const size_t mark = pattern.find("%t");
    if (mark != std::string::npos) {
        std::string name = pattern;
        // The search resumes behind the inserted time, so replaced text is not scanned again.
        for (size_t at = name.find("%t"); at != std::string::npos; at = name.find("%t", at))
            name.replace(at, 2, time), at += time.size();
        return name;
    }
    if (!several)
        return pattern;
    // Needs a name that ends in a four-character extension and keeps its letter case: "shot.PNG"
    // at 1.5 s becomes "shot-1.5.PNG".
    return pattern.substr(0, pattern.size() - 4) + "-" + time + pattern.substr(pattern.size() - 4);
}

// Splits at the first x, so "1920x" fails on an empty height and "1920x1080x2" on the stray x in
// the second part. Width and height are written only when both parts are good.
bool parseSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    unsigned long w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x).c_str(), &w))
        return false;
    if (!parseUnsigned(text.substr(x + 1).c_str(), &h))
        return false;
    // Keeps both values within int for the casts; the limits for a capture are checked by
    // parseCaptureOptions.
    if (w > 1000000 || h > 1000000)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Only the name is lowered before comparing, so an ending with a capital letter would never match.
bool endsWith(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size())
        return false;
    std::string last = name.substr(name.size() - ending.size());
    // tolower is defined only for unsigned char values and EOF, so a negative char from a
    // non-ASCII name has to be converted first.
    for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return last == ending;
}

bool endsWithPng(const std::string& name) {
    return endsWith(name, ".png");
}

// Rounds to a frame number counted from show time 0 and converts back: 1.01 s at 60 fps is 60.6,
// so frame 61, shown at about 1.0167 s.
double stillFrameTime(double asked, double fps) {
    return std::floor(asked * fps + 0.5) / fps;
}

// Takes the smallest of several limits. With 24 cores, 16801 frames at 60 fps, 1920 x 1080 and
// 8,000,000,000 bytes, the cores allow 8, the length 28 and the memory 5, so the answer is 5.
int defaultJobs(int cores, long long frames, double fps, long long pixels, long long memory) {
    int jobs = std::min(cores / 3, kMaximumJobsByDefault);
    const long long longEnough =
        static_cast<long long>(frames / (kShortestDefaultPieceSeconds * fps));
    jobs = static_cast<int>(std::min<long long>(jobs, longEnough));
    // An unknown size or amount of memory skips this limit, which also avoids dividing by zero.
    if (pixels > 0 && memory > 0)
        jobs = static_cast<int>(std::min<long long>(jobs, memory / (pixels * kJobBytesPerPixel)));
    // Fewer than three cores, a range under 10 s or scarce memory brings the limit to 0, yet one
    // process has to do the work.
    return std::max(jobs, 1);
}

// Scans for one line and converts its kilobytes to bytes. If the file or the line is absent the
// result is 0, which makes defaultJobs leave out its memory limit.
long long availableMemory() {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return 0;
    char line[256];
    long long kilobytes = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1)
            break;
    }
    std::fclose(file);
    return kilobytes * 1024;
}

// With 8 jobs and 16801 frames at 60 fps, the 5 s rule allows 56 pieces and the jobs ask for 32,
// so 32 are made.
int piecesForJobs(int jobs, long long frames, double fps) {
    const long long longEnough = static_cast<long long>(frames / (kShortestPieceSeconds * fps));
    const long long pieces =
        std::min<long long>(static_cast<long long>(jobs) * kPiecesPerJob, longEnough);
    // The order of the limits matters. For 1200 frames at 60 fps the 5 s rule gives 4, raised to 8
    // for 8 jobs; for 5 frames the last limit brings 8 down to 5, so no piece is empty.
    return static_cast<int>(std::min<long long>(std::max<long long>(pieces, jobs), frames));
}

// Shares the cores out and rounds down: 16 cores and 5 jobs give 3 threads each. The inner max
// avoids dividing by zero when jobs is 0.
int rasterizerThreadsPerJob(int cores, int jobs) {
    return std::max(1, cores / std::max(jobs, 1));
}

// Tests by really opening the file, so permissions, a bad directory or a read-only disk show up as
// the system's own error text.
std::string checkOutputWritable(const std::string& path) {
    struct stat info {};
    const bool existed = stat(path.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode))
        return "'" + path + "' is a directory";
    // There is no O_TRUNC, so the contents of an existing file survive the test.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot write '" + path + "': " + std::strerror(errno);
    close(fd);
    if (!existed)
        unlink(path.c_str());
    return "";
}

void printUsageError(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
                 message.c_str(), program);
}

// The defaults and limits are written out by hand here, so a change to CaptureOptions, to the
// constants or to the length of the show has to be repeated in this text.
std::string captureUsage() {
    return "Usage: fountain-capture [OPTION]...\n"
           "  or:  fountain-capture --join [-o FILE] PIECE...\n"
           "Renders The Fountain off-line at a fixed frame rate into a video with its\n"
           "soundtrack (H.264 and AAC in MP4 through the ffmpeg program) or into PNG\n"
           "stills. It reads the Data folder of the working directory, else the one\n"
           "beside the program, else the installed one.\n"
           "\n"
           "  -o, --output=FILE    video file (default fountain.mp4, or fountain.mkv\n"
           "                       with --lossless); with --still, the PNG name, where %t\n"
           "                       stands for the frame's show time\n"
           "                       (default fountain-%t.png)\n"
           "  -r, --fps=N          frames per second (default 60)\n"
           "  -s, --size=WxH       frame size in pixels, each side at least 512\n"
           "                       (default 1920x1080)\n"
           "      --from=T         first frame at show time T seconds (default 0)\n"
           "      --to=T           stop before show time T (default: the end of the show,\n"
           "                       280 s, the end change included)\n"
           "      --still=T[,T...]\n"
           "                       write a PNG still of the frame nearest to each show\n"
           "                       time instead of a video\n"
           "      --seed=N         seed of the fountain jets' random generator (default 1)\n"
           "      --lossless       FFV1 video and FLAC sound in Matroska (.mkv): the frames\n"
           "                       exactly as drawn, a master to encode from\n"
           "      --jobs=N         render the range in N pieces at once, each in a child\n"
           "                       process, and join them without encoding again (default:\n"
           "                       a third of the cores, at most 8, one per 10 s of show,\n"
           "                       as many as the memory holds)\n"
           "      --piece=K/N      write only piece K of N of the range, for --join\n"
           "                       (default name fountain-piece-K-of-N.mov)\n"
           "      --join           join the piece files named after the options (all N\n"
           "                       pieces of one range, in any order) into the output\n"
           "      --headless       render on a private Xvfb even when a display is set\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and the commit and exit\n"
           "\n"
           "Without a display, or with one smaller than the frame, the frames are drawn\n"
           "on a private Xvfb screen of the frame's size, started and stopped by the\n"
           "capture (each piece of --jobs on its own). Every piece, and so every number\n"
           "of jobs or machines, renders the frames one process renders. Ctrl-C stops\n"
           "the capture and leaves a playable video of the frames made so far.\n"
           "\n"
           "Exit status: 0 when done, 1 when something failed while capturing or the\n"
           "pieces do not fit together, 2 for bad arguments, 130 when stopped by Ctrl-C.\n";
}

// Reads the table on each call, so the range checks and frame counts follow the script when its
// end moves.
double showLengthSeconds() {
    return sceneTable().endSeconds;
}
