// The pieces of a capture: how a range of frames is cut, where a piece starts
// drawing so that its frames are the ones one process draws there, what a
// piece file says about itself, and whether a set of piece files joins into
// the whole range.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/capture/capture_options.h"

// Frames [first, first + count) of the range's frames.
struct PieceRange {
    long long first = 0;
    long long count = 0;
};

// Piece k (1-based) of n of `total` frames: as even as whole frames allow.
PieceRange pieceRange(long long total, int piece, int pieces);

// Show-time spans [on, off] in which the script has the motion blur on, as
// the director runs it at this frame rate (found without drawing anything).
std::vector<std::pair<double, double>> motionBlurSpans(double fps);

// How many frames before its first frame a piece that starts at range frame
// `first` draws: at least `leadSeconds` of frames, and, when the motion blur
// is on by then, from `leadSeconds` before the blur started, since every blurred
// frame keeps some of each one before it back to that start. `fromTime` is the
// show time of the range's first frame.
long long pieceDrawLead(long long first, double fromTime, double fps, double leadSeconds,
                        const std::vector<std::pair<double, double>>& blurSpans);

// What a piece file says of itself in its FOUNTAIN_PIECE tag.
struct PieceTag {
    int piece = 0;
    int pieces = 0;
    long long first = 0;   // its first frame in the range
    long long frames = 0;  // frames it holds when complete
    long long total = 0;   // frames of the whole range
    double from = 0.0;
    double to = 0.0;
    bool toEnd = true;
    double fps = 0.0;
    int width = 0;
    int height = 0;
    unsigned seed = 0;
    bool lossless = false;
};

constexpr const char* kPieceTagKey = "FOUNTAIN_PIECE";

PieceTag pieceTagFor(const CaptureOptions& options);
std::string formatPieceTag(const PieceTag& tag);
// False when the text is not a piece tag.
bool parsePieceTag(const std::string& text, PieceTag* tag);

// A piece file as ffprobe reads it.
struct PieceFile {
    std::string path;
    bool tagged = false;
    PieceTag tag;
    std::string videoCodec;
    int width = 0;
    int height = 0;
    std::string frameRate;  // ffprobe's r_frame_rate, "60/1"
    long long videoPackets = 0;
    bool hasAudio = false;
};

// The part of the range a piece holds, for messages: "piece 2/4 (frames
// 4200-8399, show 70-139.983 s)".
std::string describePiece(const PieceTag& tag);

// Checks that the files are all the pieces of one range, each once and
// complete, and puts them in order. Empty when they fit, else what is wrong.
// With `prefix`, pieces of a stopped capture: only the pieces from the first
// on, up to and with the first incomplete one, are kept.
std::string orderPieces(std::vector<PieceFile>* files, bool prefix = false);

// The concat demuxer's list for these files in order, each with its duration.
std::string concatList(const std::vector<PieceFile>& files);
