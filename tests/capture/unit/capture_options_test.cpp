/*
 * Feeds lists of command-line words to the option parser and compares the options, or the error
 * text, that come back. The parsing tests go through parse(), which builds argc and argv the way
 * main() receives them, and those that read options check the status first, so a refused command
 * line shows its message instead of wrong values. The remaining checks call the helpers for frame
 * counts, still names, job counts and the output place directly with numbers or paths. The numbers
 * rest on a show of 280 s, where a capture to the end has one frame more than length times rate.
 */
#include "tools/capture/capture_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

ParseResult parse(std::vector<std::string> words) {
    // The program name has to go in before any pointer is taken: argv points into the strings of
    // words, and an insertion afterwards would move them and leave those pointers dangling.
    words.insert(words.begin(), "fountain-capture");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null is not counted in argc, just as in main(), where argv[argc] is null.
    argv.push_back(nullptr);
    return parseCaptureOptions(static_cast<int>(words.size()), argv.data());
}

}  // namespace

TEST(CaptureOptions, DefaultsAreTheWholeShowInFullHdAtSixty) {
    const ParseResult r = parse({});
    ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
    EXPECT_EQ(r.options.output, "fountain.mp4");
    EXPECT_EQ(r.options.fps, 60.0);
    EXPECT_EQ(r.options.width, 1920);
    EXPECT_EQ(r.options.height, 1080);
    EXPECT_EQ(r.options.from, 0.0);
    EXPECT_TRUE(r.options.toEnd);
    EXPECT_TRUE(r.options.stills.empty());
    // 280 s at 60 fps, and the end-change frame.
    EXPECT_EQ(captureFrameCount(r.options), 280 * 60 + 1);
}

// Long options may be shortened as long as the prefix fits one option: --si can only be --size,
// since --still and --seed part from it at the second letter. A new option that starts with --out,
// --fp or --si would break the last case. The size takes a small or a capital X.
TEST(CaptureOptions, AcceptsLongShortAndAttachedForms) {
    struct Case {
        std::vector<std::string> words;
        std::string output;
        double fps;
        int width, height;
        double from, to;
    } cases[] = {
        {{"-o", "a.mp4", "-r", "30", "-s", "640x512", "--from", "2", "--to", "5"},
         "a.mp4",
         30,
         640,
         512,
         2,
         5},
        {{"--output=b.mkv", "--fps=10", "--size=512X600", "--from=0.5", "--to=3"},
         "b.mkv",
         10,
         512,
         600,
         0.5,
         3},
        {{"-oc.mp4", "-r24", "-s2048x1152", "--to", "280"}, "c.mp4", 24, 2048, 1152, 0, 280},
        {{"--out", "d.mp4", "--fp", "25", "--si", "800x600", "--to", "1"},
         "d.mp4",
         25,
         800,
         600,
         0,
         1},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.words);
        ASSERT_EQ(r.status, ParseStatus::kRun) << c.words[0] << ": " << r.message;
        EXPECT_EQ(r.options.output, c.output);
        EXPECT_EQ(r.options.fps, c.fps);
        EXPECT_EQ(r.options.width, c.width);
        EXPECT_EQ(r.options.height, c.height);
        EXPECT_EQ(r.options.from, c.from);
        // An explicit --to clears toEnd even when it names the end itself, as --to 280 does in the
        // third case, so such a range does not count as a capture to the end.
        EXPECT_FALSE(r.options.toEnd);
        EXPECT_EQ(r.options.to, c.to);
    }
}

// A part of a frame counts as a whole one: 0.05 s at 10 fps is half a frame and gives 1, and 1 s
// at 29.97 fps gives 30.
TEST(CaptureOptions, FrameCountCoversTheRangeAtTheRate) {
    struct Case {
        std::vector<std::string> words;
        long long frames;
    } cases[] = {
        {{"--to", "3", "--fps", "10"}, 30},
        {{"--from", "100", "--to", "101"}, 60},
        {{"--from", "1", "--to", "1.05", "--fps", "10"}, 1},
        {{"--from", "279", "--fps", "10"}, 11},  // to the end: the end-change frame too
        {{"--to", "1", "--fps", "29.97"}, 30},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.words);
        ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
        // The failure text reads two words, so a case added here needs at least two.
        EXPECT_EQ(captureFrameCount(r.options), c.frames) << c.words[0] << " " << c.words[1];
    }
}

TEST(CaptureOptions, StillTimesAreSortedAndNamedAfterTheTime) {
    const ParseResult r = parse({"--still", "190,100.5,0,100.5", "--seed", "42"});
    ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
    // 100.5 was given twice and comes back once. The exact comparison holds because these times
    // lie on frames of the default 60 fps: 100.5 * 60 = 6030.
    EXPECT_EQ(r.options.stills, (std::vector<double>{0, 100.5, 190}));
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.output, "fountain-%t.png");
    EXPECT_EQ(stillFileName(r.options.output, 100.5, true), "fountain-100.5.png");
    EXPECT_EQ(stillFileName("shot.png", 40, false), "shot.png");
    // Without a %t in the name, the last argument decides: true puts the time before the
    // extension, so that several stills do not overwrite each other, and false leaves the name
    // alone.
    EXPECT_EQ(stillFileName("shot.png", 40, true), "shot-40.png");
    // Each %t is replaced, in the folder part too, and the extension keeps its capitals.
    EXPECT_EQ(stillFileName("s/%t/x-%t.PNG", 2.125, false), "s/2.125/x-2.125.PNG");
}

TEST(CaptureOptions, HelpAndVersionAreRecognised) {
    EXPECT_EQ(parse({"--help"}).status, ParseStatus::kHelp);
    // Help and version win over a bad value that follows them: 1x1 and 0 would be errors by
    // themselves.
    EXPECT_EQ(parse({"-h", "--size", "1x1"}).status, ParseStatus::kHelp);
    EXPECT_EQ(parse({"--version"}).status, ParseStatus::kVersion);
    EXPECT_EQ(parse({"-V", "--fps", "0"}).status, ParseStatus::kVersion);
    const std::string usage = captureUsage();
    for (const char* option :
         {"--output", "--fps", "--size", "--from", "--to", "--still", "--seed", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Together with the accepted sizes above, the first case fixes the least width: 512 passes and 511
// does not. An empty range, from 5 to 5, is refused like a reversed one. The piece 1/40 fails
// because 1 s at 30 fps has 30 frames, too few to give each of 40 pieces one.
TEST(CaptureOptions, BadArgumentsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> words;
        std::string says;
    } cases[] = {
        {{"--size", "511x600"}, "too small"},
        {{"--size", "800x100"}, "too small"},
        {{"--size", "800"}, "WIDTHxHEIGHT"},
        {{"--size", "-800x600"}, "WIDTHxHEIGHT"},
        {{"--size", "800x600x3"}, "WIDTHxHEIGHT"},
        {{"--size", "9000x600"}, "too large"},
        {{"--from", "5", "--to", "4"}, "must come after --from"},
        {{"--from", "5", "--to", "5"}, "must come after --from"},
        {{"--to", "300"}, "past the end"},
        {{"--from", "-1"}, "--from must be"},
        {{"--from", "280"}, "--from must be"},
        {{"--from", "abc"}, "--from wants"},
        {{"--fps", "0"}, "--fps wants"},
        {{"--fps", "nan"}, "--fps wants"},
        {{"--fps", "12fps"}, "--fps wants"},
        {{"--still", "10,"}, "--still wants"},
        {{"--still", "10,,20"}, "--still wants"},
        {{"--still", "281"}, "outside the show"},
        {{"--still", "5", "--from", "1"}, "cannot be combined"},
        {{"--still", "5", "-o", "x.mp4"}, "must end in .png"},
        {{"--seed", "-3"}, "--seed wants"},
        {{"--seed", "99999999999"}, "--seed wants"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option"},
        {{"--fps"}, "needs a value"},
        {{"-o", ""}, "empty"},
        {{"out.mp4"}, "unexpected argument 'out.mp4'"},
        {{"--jobs", "0"}, "--jobs wants"},
        {{"--jobs", "x"}, "--jobs wants"},
        {{"--piece", "3/2"}, "--piece wants K/N"},
        {{"--piece", "0/2"}, "--piece wants K/N"},
        {{"--piece", "2"}, "--piece wants K/N"},
        {{"--piece", "1/2", "--jobs", "2"}, "cannot be combined with --jobs"},
        {{"--piece", "1/40", "--to", "1", "--fps", "30"}, "fewer than the pieces"},
        {{"--lossless", "-o", "x.mp4"}, "must end in .mkv"},
        {{"--still", "5", "--lossless"}, "cannot be combined with --lossless"},
        {{"--join"}, "wants the piece files"},
        {{"--join", "--fps", "30", "a.mov"}, "--join takes --fps from the pieces"},
        {{"--join", "--piece", "1/2", "a.mov"}, "cannot be combined"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.words);
        EXPECT_EQ(r.status, ParseStatus::kError) << c.words[0];
        // Only a part of the message is compared, so its wording can change around that part.
        EXPECT_NE(r.message.find(c.says), std::string::npos)
            << c.words[0] << ": '" << r.message << "' should say '" << c.says << "'";
    }
}

TEST(CaptureOptions, JobsPiecesJoinAndLosslessAreRead) {
    ParseResult r = parse({"--jobs", "4", "--lossless"});
    ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
    EXPECT_EQ(r.options.jobs, 4);
    EXPECT_TRUE(r.options.jobsGiven);
    EXPECT_TRUE(r.options.lossless);
    // The default name follows the mode: .mkv for lossless, and the piece number and count in a
    // .mov for a piece, so the pieces of one capture get different names.
    EXPECT_EQ(r.options.output, "fountain.mkv");
    r = parse({"--piece", "2/8", "--from", "10"});
    ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
    EXPECT_EQ(r.options.piece, 2);
    EXPECT_EQ(r.options.pieces, 8);
    EXPECT_EQ(r.options.output, "fountain-piece-2-of-8.mov");
    r = parse({"--join", "-o", "all.mp4", "b.mov", "a.mov"});
    ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
    EXPECT_TRUE(r.options.join);
    // The parser keeps the order of the command line; sorting the pieces is left to orderPieces().
    EXPECT_EQ(r.options.joinInputs, (std::vector<std::string>{"b.mov", "a.mov"}));
    EXPECT_EQ(r.options.output, "all.mp4");
}

// The arguments are cores, frames and rate, then optionally pixels per frame and bytes of memory.
// The smallest limit wins, but the result stays between 1 and 8: 2 cores still give one job, and
// 64 cores give eight.
TEST(CaptureOptions, DefaultJobsFollowTheCoresTheLengthAndTheMemory) {
    const long long whole = 280 * 60 + 1;
    EXPECT_EQ(defaultJobs(15, whole, 60), 5);
    EXPECT_EQ(defaultJobs(2, whole, 60), 1);
    EXPECT_EQ(defaultJobs(64, whole, 60), 8);
    // Ten seconds of show for each job at least.
    EXPECT_EQ(defaultJobs(15, 5 * 60, 60), 1);
    // 1500 frames at 60 fps are 25 s, room for two jobs of ten seconds but not for three.
    EXPECT_EQ(defaultJobs(15, 25 * 60, 60), 2);
    // 20 GB hold five jobs in full HD, three in 4K.
    const long long memory = 20LL << 30;
    EXPECT_EQ(defaultJobs(15, whole, 60, 1920 * 1080, memory), 5);
    EXPECT_EQ(defaultJobs(15, whole, 60, 3840 * 2160, memory), 3);
    EXPECT_EQ(defaultJobs(15, whole, 60, 3840 * 2160, 1LL << 30), 1);
    // The value depends on the machine, so only its sign can be checked.
    EXPECT_GT(availableMemory(), 0);
    EXPECT_EQ(rasterizerThreadsPerJob(15, 3), 5);
    // Four pieces a job, of 5 s of show at least, and one a job at least.
    EXPECT_EQ(piecesForJobs(3, whole, 60), 12);
    // 60 s in 8 pieces are 7.5 s each, above the 5 s limit, so four a job stand.
    EXPECT_EQ(piecesForJobs(2, 1800, 30), 8);
    // 14 s hold only two pieces of 5 s, but four jobs need a piece each, which goes before the
    // length limit. In the next check two frames make two pieces for three jobs, as a piece needs
    // a frame.
    EXPECT_EQ(piecesForJobs(4, 140, 10), 4);
    EXPECT_EQ(piecesForJobs(3, 2, 10), 2);
    EXPECT_EQ(rasterizerThreadsPerJob(2, 4), 1);
}

TEST(CaptureOptions, StillIsTheNearestFrameAndNamedForIt) {
    // 3.0333333 s at 30 fps is the frame of 3.0333 s, not the one after it.
    const ParseResult r = parse({"--still", "3.0333333", "--fps", "30"});
    ASSERT_EQ(r.status, ParseStatus::kRun) << r.message;
    ASSERT_EQ(r.options.stills.size(), 1u);
    // 3.0333333 * 30 is 90.999999, which rounds to frame 91; cutting off the fraction would pick
    // frame 90.
    EXPECT_NEAR(r.options.stills[0], 91.0 / 30.0, 1e-12);
    // The time in a name has at most three decimals, without trailing zeros: 3.033 here, 100.5 and
    // 40 above.
    EXPECT_EQ(stillFileName(r.options.output, r.options.stills[0], false), "fountain-3.033.png");
    EXPECT_NEAR(stillFrameTime(3.05, 30), 92.0 / 30.0, 1e-12);  // halfway: the later frame
    EXPECT_NEAR(stillFrameTime(3.049, 30), 91.0 / 30.0, 1e-12);
    // Two times of one frame make one still.
    EXPECT_EQ(parse({"--still", "3.03,3.04", "--fps", "30"}).options.stills.size(), 1u);
}

TEST(CaptureOptions, OutputCheckTellsUnwritablePlacesAndLeavesNoFile) {
    // mkdtemp() writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/capture_output_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fresh = std::string(folder) + "/new.mp4";
    EXPECT_EQ(checkOutputWritable(fresh), "");
    EXPECT_NE(access(fresh.c_str(), F_OK), 0) << "the check must not leave a file behind";
    EXPECT_NE(checkOutputWritable(std::string(folder) + "/missing/dir/x.mp4").find("cannot write"),
              std::string::npos);
    EXPECT_NE(checkOutputWritable(folder).find("is a directory"), std::string::npos);
    // rmdir() removes only an empty folder, so it relies on the check having left nothing behind.
    rmdir(folder);
}
