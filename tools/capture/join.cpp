/*
 * Joins piece files into one video with ffprobe and ffmpeg. joinPieces has probePiece turn each
 * file into a PieceFile, lets orderPieces check and sort them, writes an ffconcat list, and runs
 * ffmpeg on it into a temporary name that is renamed at the end. The checks come before ffmpeg
 * starts, so a wrong set of pieces costs no encoding. Each early return leaves `joined` false with
 * the reason in `error`, and the temporary files are removed on the way out.
 */
#include "tools/capture/join.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tools/capture/capture_options.h"
#include "tools/capture/child_process.h"

namespace {

// ffprobe's "flat" lines, key=value, strings in quotes.
std::map<std::string, std::string> flatFields(const std::string& text) {
    // The split is at the first equals sign, because a piece tag is itself full of them:
    // everything after it stays in the value. Lines without one are skipped, and a last line
    // without a newline still counts.
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        fields[line.substr(0, equals)] = value;
    }
    return fields;
}

// Same folder, so that the rename stays on one file system, and same ending, because ffmpeg
// chooses the container by it. With process id 42, out/show.mp4 becomes
// out/.show.mp4.joining-42.mp4. A dot in first place marks a hidden file and is not taken for an
// ending.
std::string partialName(const std::string& output) {
    const size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string ending = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    return folder + "." + name + ".joining-" + std::to_string(getpid()) + ending;
}

}  // namespace

bool probePiece(const std::string& ffprobe, const std::string& path, PieceFile* piece,
                std::string* error) {
    ChildCommand command;
    command.program = ffprobe;
    // -count_packets makes ffprobe go through the file and count what is there; a video packet is
    // taken as a frame from here on.
    command.arguments = {
        "-v",
        "error",
        "-count_packets",
        "-show_entries",
        "format_tags=" + std::string(kPieceTagKey) +
            ":stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_packets",
        "-of",
        "flat",
        path};
    std::string output;
    const int status = runCapturingOutput(command, &output, error);
    if (status != 0) {
        // A status of -1 means ffprobe did not start, and *error already says why.
        if (status > 0)
            *error = "ffprobe cannot read '" + path + "' (see its message above)";
        return false;
    }
    std::map<std::string, std::string> fields = flatFields(output);
    PieceFile file;
    file.path = path;
    const std::string tagKey = std::string("format.tags.") + kPieceTagKey;
    // A missing or unreadable tag is not an error here; orderPieces refuses the file with its own
    // message.
    file.tagged = fields.count(tagKey) != 0 && parsePieceTag(fields[tagKey], &file.tag);
    // Streams are numbered from 0, so the first number without a codec_type ends the list.
    for (int i = 0; fields.count("streams.stream." + std::to_string(i) + ".codec_type"); ++i) {
        const std::string prefix = "streams.stream." + std::to_string(i) + ".";
        const std::string type = fields[prefix + "codec_type"];
        // The first video stream counts; later ones are ignored. Sound counts as present just for
        // 16-bit PCM, the form the pieces carry.
        if (type == "video" && file.videoCodec.empty()) {
            file.videoCodec = fields[prefix + "codec_name"];
            file.width = std::atoi(fields[prefix + "width"].c_str());
            file.height = std::atoi(fields[prefix + "height"].c_str());
            file.frameRate = fields[prefix + "r_frame_rate"];
            file.videoPackets = std::atoll(fields[prefix + "nb_read_packets"].c_str());
        } else if (type == "audio" && fields[prefix + "codec_name"] == "pcm_s16le") {
            file.hasAudio = true;
        }
    }
    *piece = file;
    return true;
}

// `output` is taken by value because an empty name is replaced by a default once the tag tells
// whether the pieces are lossless.
JoinResult joinPieces(const std::string& ffmpeg, const std::string& ffprobe,
                      const std::vector<std::string>& paths, std::string output, bool prefix) {
    JoinResult result;
    std::vector<PieceFile> files;
    for (const std::string& path : paths) {
        if (access(path.c_str(), R_OK) != 0) {
            result.error = "cannot read the piece '" + path + "': " + std::strerror(errno);
            return result;
        }
        PieceFile file;
        if (!probePiece(ffprobe, path, &file, &result.error))
            return result;
        files.push_back(file);
    }
    // Afterwards the files are in piece order, beginning with piece 1, and with `prefix` the ones
    // after a gap are gone. What follows relies on that.
    result.error = orderPieces(&files, prefix);
    if (!result.error.empty())
        return result;
    const PieceTag& tag = files.front().tag;
    result.tag = tag;
    if (output.empty())
        output = tag.lossless ? "fountain.mkv" : "fountain.mp4";
    if (tag.lossless && !endsWith(output, ".mkv")) {
        result.error =
            "lossless pieces join into Matroska: the output name '" + output + "' must end in .mkv";
        return result;
    }
    // Counted from the packets found, not from the tags, since the last piece may be short.
    for (const PieceFile& file : files) result.frames += file.videoPackets;
    const PieceFile& last = files.back();
    // orderPieces lets just the last file be short, so looking at that one is enough. For a range
    // to the show's end, 299 of 300 frames still count as whole.
    result.whole = static_cast<int>(files.size()) == tag.pieces &&
                   last.videoPackets >= last.tag.frames - (last.tag.toEnd ? 1 : 0);

    // mkstemp fills in the X's and creates the file, so two joins at once do not share a list.
    char listName[] = "/tmp/fountain-join-XXXXXX";
    const int listFd = mkstemp(listName);
    if (listFd < 0) {
        result.error = std::string("cannot make the list of pieces: ") + std::strerror(errno);
        return result;
    }
    const std::string list = concatList(files);
    const bool listWritten = writeAll(listFd, list.data(), list.size());
    close(listFd);
    if (!listWritten) {
        unlink(listName);
        result.error = "cannot write the list of pieces";
        return result;
    }
    const std::string writing = partialName(output);
    ChildCommand command;
    command.program = ffmpeg;
    // -safe 0 lets the concat demuxer take absolute paths, which it refuses by default.
    // -map_metadata -1 copies no metadata from the input, so a piece's tag does not come along.
    command.arguments = {"-hide_banner",
                         "-loglevel",
                         "error",
                         "-nostats",
                         "-y",
                         "-f",
                         "concat",
                         "-safe",
                         "0",
                         "-i",
                         listName,
                         "-map",
                         "0:v",
                         "-map",
                         "0:a",
                         "-map_metadata",
                         "-1",
                         "-c:v",
                         "copy"};
    // FLAC keeps the sound exact, as the video is. For the MP4 family, faststart moves the index
    // to the front, so that playback can begin before the whole file has loaded.
    if (tag.lossless) {
        command.arguments.insert(command.arguments.end(), {"-c:a", "flac"});
    } else {
        command.arguments.insert(command.arguments.end(), {"-c:a", "aac", "-b:a", "192k"});
        if (endsWith(output, ".mp4") || endsWith(output, ".mov") || endsWith(output, ".m4v"))
            command.arguments.insert(command.arguments.end(), {"-movflags", "+faststart"});
    }
    command.arguments.push_back(writing);
    std::string error;
    const pid_t pid = startChild(command, &error);
    const int status = pid < 0 ? -1 : waitChild(pid);
    // ffmpeg reads the list while it runs, so it is removed after the wait.
    unlink(listName);
    if (status != 0) {
        unlink(writing.c_str());
        result.error = pid < 0 ? error : "ffmpeg could not join the pieces (see its message above)";
        return result;
    }
    // The rename replaces an older output in one step; until then that file is untouched, and a
    // failed join leaves it as it was.
    if (rename(writing.c_str(), output.c_str()) != 0) {
        result.error = "cannot name the joined file '" + output + "': " + std::strerror(errno);
        unlink(writing.c_str());
        return result;
    }
    result.joined = true;
    result.output = output;
    return result;
}
