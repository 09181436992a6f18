/*
 * Cuts a capture's range into pieces, describes each piece in a text tag, and checks that a set of
 * piece files fits together again. pieceRange is the one rule for the cut: pieceTagFor uses it to
 * fill a tag, and orderPieces uses it again to test the tags read back by parsePieceTag.
 * formatPieceTag and parsePieceTag must agree on keys and number format. motionBlurSpans and
 * pieceDrawLead work out how many frames to draw ahead of a piece. concatList writes the ordered
 * files down for ffmpeg.
 */
#include "tools/capture/pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "scenes/scene_table.h"
#include "timeline/show_director.h"

namespace {

// 17 digits bring the same double back, which orderPieces needs: it compares rates and times with
// !=.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// For messages: 2.500 becomes 2.5 and 10.000 becomes 10. The zeros stop at the point, so those of
// the whole number stay.
std::string seconds(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string result = text;
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

// The frame rate ffprobe writes for a stream of `fps` frames a second.
bool sameRate(const std::string& rate, double fps) {
    // The rate comes as a fraction: 30000/1001 is 29.97003, within 0.001 of 29.97. Text without a
    // slash or with a zero denominator does not match.
    const size_t slash = rate.find('/');
    if (slash == std::string::npos)
        return false;
    const double numerator = std::atof(rate.substr(0, slash).c_str());
    const double denominator = std::atof(rate.substr(slash + 1).c_str());
    return denominator > 0 && std::fabs(numerator / denominator - fps) < 1e-3;
}

std::string quotedPath(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one is
        // written and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

// Each piece ends where the next begins, so there are no gaps or overlaps. 100 frames in 3 pieces
// start at 0, 33 and 66 and count 33, 33 and 34. Multiplying before dividing spreads the
// remainder. A piece number out of range gives a default PieceRange.
PieceRange pieceRange(long long total, int piece, int pieces) {
    PieceRange range;
    if (pieces < 1 || piece < 1 || piece > pieces)
        return range;
    range.first = total * (piece - 1) / pieces;
    range.count = total * piece / pieces - range.first;
    return range;
}

// Runs a director of its own through the whole show, frame by frame from time 0, and notes where
// motionBlur changes. A span goes from the first blurred frame's time to that of the first frame
// without blur.
std::vector<std::pair<double, double>> motionBlurSpans(double fps) {
    std::vector<std::pair<double, double>> spans;
    ShowDirector director(sceneTable());
    const double step = 1.0 / fps;
    bool on = false;
    double started = 0.0;
    const long long frames = static_cast<long long>(std::ceil(showLengthSeconds() * fps)) + 2;
    for (long long k = 0; k <= frames; ++k) {
        const double t = static_cast<double>(k) * step;
        director.step(t, step);
        const bool blurred = director.state().motionBlur;
        if (blurred && !on)
            started = t;
        if (!blurred && on)
            spans.emplace_back(started, t);
        on = blurred;
    }
    // Blur still on at the last step gets an end one second past the show, so that the span is not
    // lost.
    if (on)
        spans.emplace_back(started, showLengthSeconds() + 1.0);
    return spans;
}

// The number of frames to draw before the piece's first one. At 60 fps, with first 600, from 0 and
// a lead of 1 s, drawing starts at 9 s, which is 60 frames. If blur is on from 8 s to 12 s, 9 s
// falls inside it, so drawing moves to 8 - 1 = 7 s and the lead is 180.
long long pieceDrawLead(long long first, double fromTime, double fps, double leadSeconds,
                        const std::vector<std::pair<double, double>>& blurSpans) {
    const double step = 1.0 / fps;
    const double start = fromTime + static_cast<double>(first) * step;
    double drawFrom = start - leadSeconds;
    // A frame or two either way: the director here steps at whole frames from
    // the show's start, the show at its clock's.
    const double margin = 2.0 * step;
    for (const auto& [on, off] : blurSpans) {
        if (drawFrom >= on - margin && drawFrom <= off + margin)
            drawFrom = std::min(drawFrom, on - leadSeconds);
    }
    // Rounded up, so the lead is not cut short; the small subtraction keeps a rounding error such
    // as 60.0000000001 from becoming 61.
    return static_cast<long long>(std::ceil((start - drawFrom) * fps - 1e-6));
}

// total, from and to describe the whole range, first and frames this piece's share of it. Keeping
// both lets orderPieces work out the cut again.
PieceTag pieceTagFor(const CaptureOptions& o) {
    PieceTag tag;
    tag.piece = o.piece;
    tag.pieces = o.pieces;
    tag.total = captureFrameCount(o);
    const PieceRange range = pieceRange(tag.total, o.piece, o.pieces);
    tag.first = range.first;
    tag.frames = range.count;
    tag.from = o.from;
    tag.to = o.to;
    tag.toEnd = o.toEnd;
    tag.fps = o.fps;
    tag.width = o.width;
    tag.height = o.height;
    tag.seed = o.seed;
    tag.lossless = o.lossless;
    return tag;
}

// Words are parted by spaces, so no value may contain one. A new key must also go into
// parsePieceTag if it is to be read.
std::string formatPieceTag(const PieceTag& t) {
    std::ostringstream text;
    text << "version=1 piece=" << t.piece << "/" << t.pieces << " first=" << t.first
         << " frames=" << t.frames << " total=" << t.total << " from=" << number(t.from)
         << " to=" << (t.toEnd ? std::string("end") : number(t.to)) << " fps=" << number(t.fps)
         << " size=" << t.width << "x" << t.height << " seed=" << t.seed
         << " video=" << (t.lossless ? "ffv1" : "h264");
    return text.str();
}

// The order of the words does not matter and unknown keys are passed over, but a word without an
// equals sign spoils the tag. *tag is written on success alone.
bool parsePieceTag(const std::string& text, PieceTag* tag) {
    std::map<std::string, std::string> fields;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            return false;
        fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    // Checked first, because the lookups below would quietly make an empty value for a missing
    // key.
    for (const char* key : {"version", "piece", "first", "frames", "total", "from", "to", "fps",
                            "size", "seed", "video"}) {
        if (fields.count(key) == 0)
            return false;
    }
    if (fields["version"] != "1")
        return false;
    PieceTag t;
    if (std::sscanf(fields["piece"].c_str(), "%d/%d", &t.piece, &t.pieces) != 2 ||
        std::sscanf(fields["size"].c_str(), "%dx%d", &t.width, &t.height) != 2)
        return false;
    t.first = std::atoll(fields["first"].c_str());
    t.frames = std::atoll(fields["frames"].c_str());
    t.total = std::atoll(fields["total"].c_str());
    t.from = std::atof(fields["from"].c_str());
    t.toEnd = fields["to"] == "end";
    // An open end always reads back as 0, whatever `to` was when the tag was made, so two such
    // tags compare equal.
    t.to = t.toEnd ? 0.0 : std::atof(fields["to"].c_str());
    t.fps = std::atof(fields["fps"].c_str());
    t.seed = static_cast<unsigned>(std::strtoul(fields["seed"].c_str(), nullptr, 10));
    t.lossless = fields["video"] == "ffv1";
    // Later code leans on these limits: the piece number becomes an index into a vector of
    // `pieces` entries, and fps is a divisor.
    if (t.piece < 1 || t.pieces < t.piece || t.fps <= 0 || t.frames < 0 || t.total < 1)
        return false;
    *tag = t;
    return true;
}

// Both ends are included: first 300 with 300 frames at 60 fps from 0 reads as frames 300-599, show
// 5-9.983 s.
std::string describePiece(const PieceTag& t) {
    const double step = 1.0 / t.fps;
    const double first = t.from + static_cast<double>(t.first) * step;
    const double last = t.from + static_cast<double>(t.first + t.frames - 1) * step;
    return "piece " + std::to_string(t.piece) + "/" + std::to_string(t.pieces) + " (frames " +
           std::to_string(t.first) + "-" + std::to_string(t.first + t.frames - 1) + ", show " +
           seconds(first) + "-" + seconds(last) + " s)";
}

// Returns "" on success, else the message for the user. It compares every file with the first,
// checks streams and cut against the tag, puts the files into slots by piece number, then walks
// the slots in order. *files is replaced only at the end, so an error leaves it as given, and the
// references into it hold until then.
std::string orderPieces(std::vector<PieceFile>* files, bool prefix) {
    if (files->empty())
        return "no piece files to join";
    for (const PieceFile& file : *files) {
        if (!file.tagged)
            return "'" + file.path + "' is not a piece of fountain-capture (no " +
                   std::string(kPieceTagKey) + " tag)";
    }
    const PieceTag& one = files->front().tag;
    const std::string& onePath = files->front().path;
    for (const PieceFile& file : *files) {
        const PieceTag& t = file.tag;
        auto differs = [&](const std::string& what, const std::string& mine,
                           const std::string& theirs) {
            return "'" + file.path + "' and '" + onePath +
                   "' are pieces of different captures: " + what + " " + mine + " and " + theirs;
        };
        if (t.width != one.width || t.height != one.height)
            return differs("size", std::to_string(t.width) + "x" + std::to_string(t.height),
                           std::to_string(one.width) + "x" + std::to_string(one.height));
        if (t.fps != one.fps)
            return differs("rate", number(t.fps) + " fps", number(one.fps) + " fps");
        if (t.lossless != one.lossless)
            return differs("video", t.lossless ? "lossless" : "H.264",
                           one.lossless ? "lossless" : "H.264");
        if (t.pieces != one.pieces)
            return differs("pieces", "of " + std::to_string(t.pieces),
                           "of " + std::to_string(one.pieces));
        if (t.from != one.from || t.toEnd != one.toEnd || t.to != one.to || t.total != one.total)
            return differs("range", "from " + seconds(t.from) + " s",
                           "from " + seconds(one.from) + " s (or to another end)");
        if (t.seed != one.seed)
            return differs("seed", std::to_string(t.seed), std::to_string(one.seed));
        // What the streams hold must be what the tag says.
        if (file.width != t.width || file.height != t.height || !sameRate(file.frameRate, t.fps))
            return "'" + file.path + "' holds video of " + std::to_string(file.width) + "x" +
                   std::to_string(file.height) + " at " + file.frameRate +
                   " fps, not what its tag says";
        if (file.videoCodec != (t.lossless ? "ffv1" : "h264") || !file.hasAudio)
            return "'" + file.path + "' does not hold a piece's video and sound";
        // The numbers in the tag must match the cut worked out anew; with equal totals and piece
        // counts this makes neighbouring pieces meet exactly.
        const PieceRange range = pieceRange(t.total, t.piece, t.pieces);
        if (range.first != t.first || range.count != t.frames)
            return "'" + file.path + "' says it is " + describePiece(t) +
                   ", which is not how the range is cut";
    }
    // One slot for each piece of the range; null marks a piece not given. The order of the files
    // on the command line therefore does not matter.
    std::vector<const PieceFile*> byPiece(static_cast<size_t>(one.pieces), nullptr);
    for (const PieceFile& file : *files) {
        const PieceFile*& slot = byPiece[static_cast<size_t>(file.tag.piece - 1)];
        if (slot != nullptr)
            return "piece " + std::to_string(file.tag.piece) + "/" + std::to_string(one.pieces) +
                   " is given twice: '" + slot->path + "' and '" + file.path + "'";
        slot = &file;
    }
    std::vector<PieceFile> ordered;
    for (int k = 0; k < one.pieces; ++k) {
        const PieceFile* file = byPiece[static_cast<size_t>(k)];
        if (file == nullptr) {
            // Frames after a gap would not follow on in time, so pieces 1, 2 and 4 of a stopped
            // capture give just 1 and 2.
            if (prefix)
                break;
            std::string missing;
            // Names every missing piece at once: with 1 and 3 of 5 given, it lists 2, 4, 5.
            for (int j = k; j < one.pieces; ++j) {
                if (byPiece[static_cast<size_t>(j)] == nullptr)
                    missing += (missing.empty() ? "" : ", ") + std::to_string(j + 1);
            }
            return "piece " + missing + " of " + std::to_string(one.pieces) +
                   " is missing (pieces " + "must all be given, each once)";
        }
        // The end change ends the last piece of a range to the show's end
        // inside its last frame's step, which may come one frame early.
        const PieceTag& t = file->tag;
        const bool last = t.piece == t.pieces;
        // With 300 frames in the tag, 300 packets are complete, and 299 are too in the last piece
        // of a range to the show's end.
        const bool complete = file->videoPackets == t.frames ||
                              (last && t.toEnd && file->videoPackets == t.frames - 1);
        if (!complete) {
            // A short piece still joins up with the one before it, but nothing can follow it, so
            // it ends the list.
            if (prefix && file->videoPackets > 0 && file->videoPackets < t.frames) {
                ordered.push_back(*file);
                break;
            }
            // Nothing to take from this piece; the list ends with the one before. A piece with
            // more frames than its tag says is an error even with `prefix`.
            if (prefix && file->videoPackets == 0)
                break;
            return "'" + file->path + "' is " + describePiece(t) + " but holds " +
                   std::to_string(file->videoPackets) + " of its " + std::to_string(t.frames) +
                   " frames: it is incomplete";
        }
        ordered.push_back(*file);
    }
    if (ordered.empty())
        return "no frames were made";
    *files = std::move(ordered);
    return "";
}

// The duration comes from the frame count, so the next piece starts on its frame's time even if
// this file's sound runs a little longer or shorter: 300 packets at 60 fps give 5.000000000.
// parsePieceTag has made sure that fps is above 0.
std::string concatList(const std::vector<PieceFile>& files) {
    std::string list = "ffconcat version 1.0\n";
    for (const PieceFile& file : files) {
        char duration[64];
        std::snprintf(duration, sizeof duration, "%.9f",
                      static_cast<double>(file.videoPackets) / file.tag.fps);
        list += "file " + quotedPath(file.path) + "\nduration " + duration + "\n";
    }
    return list;
}
