/*
 * Checks how a capture is cut into pieces and how the pieces are put together again. tagOf() and
 * fileOf() build a tag and a file record that agree with each other, and the refusal tests then
 * spoil one property to see which message comes back. orderPieces() answers with a text, empty
 * when the pieces fit, and changes the vector it is given, which concatList() then turns into the
 * list for joining. The last tests cover motion blur and how many frames a piece must draw before
 * its own first one.
 */
#include "tools/capture/pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/capture_options.h"

namespace {

// The range from 10 to 20 s at 10 fps is what makes the default total of 100 frames; a test that
// passes another total gets a tag whose times no longer match it.
PieceTag tagOf(int piece, int pieces, long long total = 100) {
    PieceTag tag;
    tag.piece = piece;
    tag.pieces = pieces;
    tag.total = total;
    const PieceRange range = pieceRange(total, piece, pieces);
    tag.first = range.first;
    tag.frames = range.count;
    tag.from = 10.0;
    tag.to = 20.0;
    tag.toEnd = false;
    tag.fps = 10.0;
    tag.width = 640;
    tag.height = 512;
    tag.seed = 7;
    return tag;
}

// Size and packet count are copied from the tag, so a change made to the tag beforehand keeps the
// two in step, while a change to the returned record makes it contradict its tag.
PieceFile fileOf(const PieceTag& tag, const std::string& path) {
    PieceFile file;
    file.path = path;
    file.tagged = true;
    file.tag = tag;
    file.videoCodec = "h264";
    file.width = tag.width;
    file.height = tag.height;
    file.frameRate = "10/1";
    file.videoPackets = tag.frames;
    file.hasAudio = true;
    return file;
}

}  // namespace

TEST(Pieces, RangeIsCutIntoAdjacentPiecesOfNearlyEqualSize) {
    // Carrying the end of one piece over as the expected start of the next shows that there is
    // neither gap nor overlap. 16801 frames in 4 pieces leave one over, so one piece has 4201 and
    // the others 4200.
    long long next = 0;
    for (int k = 1; k <= 4; ++k) {
        const PieceRange range = pieceRange(16801, k, 4);
        EXPECT_EQ(range.first, next) << k;
        EXPECT_GE(range.count, 4200) << k;
        EXPECT_LE(range.count, 4201) << k;
        next = range.first + range.count;
    }
    EXPECT_EQ(next, 16801);
    EXPECT_EQ(pieceRange(5, 5, 5).first, 4);
    EXPECT_EQ(pieceRange(5, 5, 5).count, 1);
    // Pieces count from 1 while frames count from 0, so piece 0 is outside the range and comes
    // back empty.
    EXPECT_EQ(pieceRange(10, 0, 4).count, 0);
}

TEST(Pieces, TagSaysEverythingTheJoinChecks) {
    PieceTag tag = tagOf(3, 4);
    tag.lossless = true;
    tag.from = 0.1 + 0.2;  // a value that needs all its digits
    PieceTag read;
    ASSERT_TRUE(parsePieceTag(formatPieceTag(tag), &read)) << formatPieceTag(tag);
    EXPECT_EQ(read.piece, 3);
    EXPECT_EQ(read.pieces, 4);
    EXPECT_EQ(read.first, tag.first);
    EXPECT_EQ(read.frames, tag.frames);
    EXPECT_EQ(read.total, 100);
    // Compared exactly, because the join compares the ranges of pieces: a time rounded when
    // written could make pieces of one capture look different.
    EXPECT_EQ(read.from, tag.from);
    EXPECT_EQ(read.to, 20.0);
    EXPECT_FALSE(read.toEnd);
    EXPECT_EQ(read.fps, 10.0);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 512);
    EXPECT_EQ(read.seed, 7u);
    EXPECT_TRUE(read.lossless);
    tag.toEnd = true;
    ASSERT_TRUE(parsePieceTag(formatPieceTag(tag), &read));
    EXPECT_TRUE(read.toEnd);
    EXPECT_FALSE(parsePieceTag("encoder=Lavf59", &read));
    EXPECT_FALSE(parsePieceTag("version=2 piece=1/1", &read));
}

TEST(Pieces, DescriptionNamesThePieceItsFramesAndShowTimes) {
    // Frames count from 0 and the last one is included. Piece 2 of 4 starts at 10 + 25 / 10 = 12.5
    // s, and 14.9 s is the time of frame 49, not the end of its display.
    EXPECT_EQ(describePiece(tagOf(2, 4)), "piece 2/4 (frames 25-49, show 12.5-14.9 s)");
}

TEST(Pieces, OrderPutsAllPiecesInOrder) {
    std::vector<PieceFile> files = {fileOf(tagOf(3, 3), "c"), fileOf(tagOf(1, 3), "a"),
                                    fileOf(tagOf(2, 3), "b")};
    EXPECT_EQ(orderPieces(&files), "");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "a");
    EXPECT_EQ(files[1].path, "b");
    EXPECT_EQ(files[2].path, "c");
    const std::string list = concatList(files);
    // The duration is frames over rate: the first of three pieces has 33 of the 100 frames, 3.3 s
    // at 10 fps.
    EXPECT_NE(list.find("file 'a'\nduration 3.300000000\nfile 'b'"), std::string::npos) << list;
}

TEST(Pieces, OrderRefusesPiecesThatDoNotFitTogether) {
    struct Case {
        std::vector<PieceFile> files;
        std::string says;
    } cases[] = {
        {{fileOf(tagOf(1, 3), "a"), fileOf(tagOf(3, 3), "c")}, "piece 2 of 3 is missing"},
        {{fileOf(tagOf(1, 2), "a"), fileOf(tagOf(1, 2), "again"), fileOf(tagOf(2, 2), "b")},
         "piece 1/2 is given twice: 'a' and 'again'"},
        {{}, "no piece files"},
    };
    // Not const, since orderPieces() works on the vector itself.
    for (Case& c : cases) {
        const std::string problem = orderPieces(&c.files);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    // Pairs a good first piece with the one under test, so the second is the only cause of a
    // refusal.
    auto refused = [](PieceFile other, const std::string& says) {
        std::vector<PieceFile> files = {fileOf(tagOf(1, 2), "a"), other};
        const std::string problem = orderPieces(&files);
        EXPECT_NE(problem.find(says), std::string::npos) << says << ": " << problem;
    };
    PieceTag bigger = tagOf(2, 2);
    // Set before fileOf(), so the file agrees with its tag and only the two captures differ.
    bigger.width = 800;
    PieceFile biggerFile = fileOf(bigger, "b");
    refused(biggerFile, "different captures: size 800x512 and 640x512");
    PieceTag faster = tagOf(2, 2);
    faster.fps = 20;
    refused(fileOf(faster, "b"), "different captures: rate");
    PieceTag otherSeed = tagOf(2, 2);
    otherSeed.seed = 8;
    refused(fileOf(otherSeed, "b"), "different captures: seed");
    PieceTag otherRange = tagOf(2, 2);
    otherRange.from = 11;
    refused(fileOf(otherRange, "b"), "different captures: range");
    refused(fileOf(tagOf(2, 3), "b"), "different captures: pieces");
    PieceFile shorter = fileOf(tagOf(2, 2), "b");
    // Piece 2 of 2 should have 50 frames; one packet less is enough to refuse it.
    shorter.videoPackets -= 1;
    refused(shorter, "holds 49 of its 50 frames: it is incomplete");
    PieceFile untagged = fileOf(tagOf(2, 2), "b");
    untagged.tagged = false;
    refused(untagged, "'b' is not a piece of fountain-capture");
    PieceFile lying = fileOf(tagOf(2, 2), "b");
    // Set after fileOf(), so here the file disagrees with its own tag.
    lying.width = 320;
    refused(lying, "not what its tag says");
}

TEST(Pieces, StoppedCaptureKeepsThePiecesFromTheStartUpToTheFirstIncomplete) {
    PieceFile second = fileOf(tagOf(2, 4), "b");
    second.videoPackets = 10;
    PieceFile third = fileOf(tagOf(3, 4), "c");
    third.videoPackets = 5;
    std::vector<PieceFile> files = {fileOf(tagOf(1, 4), "a"), second, third};
    // With true, gaps are no error. Piece 2 has 10 of its 25 frames and is kept as the last one;
    // piece 3 goes, because the rest of piece 2 is absent before it.
    EXPECT_EQ(orderPieces(&files, true), "");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].path, "b");
}

TEST(Pieces, MotionBlurIsOnInTheGardensSlowMotion) {
    const auto spans = motionBlurSpans(60.0);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].first, 81.0, 0.05);
    EXPECT_GT(spans[0].second, 90.0);
    EXPECT_LT(spans[0].second, 95.0);
}

TEST(Pieces, DrawLeadReachesBackToTheBlursStart) {
    const std::vector<std::pair<double, double>> blur = {{81.0, 93.0}};
    // From 60 s at 10 fps: a piece at 70 s draws the second before it.
    EXPECT_EQ(pieceDrawLead(100, 60.0, 10.0, 1.0, blur), 10);
    // A piece at 90 s, in the blur, draws from a second before 81 s.
    EXPECT_EQ(pieceDrawLead(300, 60.0, 10.0, 1.0, blur), 100);
    // One at 95 s draws from 94 s, after the blur went off.
    EXPECT_EQ(pieceDrawLead(350, 60.0, 10.0, 1.0, blur), 10);
}
