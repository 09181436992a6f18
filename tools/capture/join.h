// --join: the piece files of one range into one video, the video copied as
// it is (each piece starts with a key frame) and the soundtrack, which each
// piece carries as PCM, encoded once for the whole range.
#pragma once

#include <string>
#include <vector>

#include "tools/capture/pieces.h"

// Reads a piece file's tag and streams with ffprobe. False with *error set
// when ffprobe cannot read it.
bool probePiece(const std::string& ffprobe, const std::string& path, PieceFile* piece,
                std::string* error);

struct JoinResult {
    bool joined = false;
    std::string error;
    long long frames = 0;  // frames in the output
    PieceTag tag;          // of the first piece: size, rate, range
    bool whole = false;    // all the range's frames
    std::string output;    // the file written
};

// Probes, checks and joins the pieces into `output` (written under a
// temporary name beside it and renamed when complete; an output name "" takes
// fountain.mp4, or fountain.mkv for lossless pieces). With `prefix`, the
// pieces of a stopped capture: what was made from the range's start on.
JoinResult joinPieces(const std::string& ffmpeg, const std::string& ffprobe,
                      const std::vector<std::string>& paths, std::string output, bool prefix);
