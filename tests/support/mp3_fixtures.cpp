/*
 * Writes stereo test tones as MP3 with LAME and decodes MP3 files to 16-bit samples with mpg123.
 * Both ways use one sample rate and interleaved samples, left first, so decoded output can be
 * compared with the tones by position. A failed check aborts the process.
 */
#include "mp3_fixtures.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRate = 44100;

void fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "mp3 fixture: %s (%s)\n", what, path.c_str());
    std::abort();
}

}  // namespace

void writeToneMp3(const std::string& path, double seconds, double leftHz, double rightHz) {
    // Rounds down to whole stereo frames: 0.5 s gives 22050 frames, or 44100 samples in pcm.
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<short> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        pcm[2 * i] = static_cast<short>(9000 * std::sin(2 * M_PI * leftHz * t));
        // The right channel adds the third harmonic of the left tone. Its peak is at most 7000 +
        // 2000 = 9000, well within a short.
        pcm[2 * i + 1] = static_cast<short>(7000 * std::sin(2 * M_PI * rightHz * t) +
                                            2000 * std::sin(2 * M_PI * 3.0 * leftHz * t));
    }
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 5);
    // Reserves the first frame for the tag filled in at the end.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0)
        fail("lame_init_params failed", path);

    // Opened for reading too, because lame_mp3_tags_fid reads the file's start before rewriting
    // it.
    FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr)
        fail("cannot create file", path);
    // Worst-case output for one call: 1 s needs 55125 + 7200 = 62325 bytes. The flush needs up to
    // 7200, so the buffer serves again.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * frames + 7200));
    int bytes = lame_encode_buffer_interleaved(lame, pcm.data(), frames, mp3.data(),
                                               static_cast<int>(mp3.size()));
    if (bytes < 0)
        fail("lame_encode_buffer_interleaved failed", path);
    std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), file);
    // LAME holds back the last samples until flushed; without this the tone would end early.
    bytes = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
    if (bytes < 0)
        fail("lame_encode_flush failed", path);
    std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), file);
    // Rewrites the first frame with the tag that carries delay and padding.
    lame_mp3_tags_fid(lame, file);
    std::fclose(file);
    lame_close(lame);
}

std::vector<int16_t> decodeMp3(const std::string& path) {
    int code = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &code);
    if (decoder == nullptr)
        fail("mpg123_new failed", path);
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats, leaving only the one set next.
    mpg123_format_none(decoder);
    mpg123_format(decoder, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(decoder, path.c_str()) != MPG123_OK)
        fail("cannot open", path);
    std::vector<int16_t> samples;
    unsigned char buffer[16384];
    for (;;) {
        size_t done = 0;
        code = mpg123_read(decoder, buffer, sizeof buffer, &done);
        const int16_t* decoded = reinterpret_cast<const int16_t*>(buffer);
        // done counts bytes, so a full buffer holds 8192 samples. They are stored before the code
        // is tested, since the last read may bring data too.
        samples.insert(samples.end(), decoded, decoded + done / 2);
        if (code == MPG123_DONE)
            break;
        // MPG123_NEW_FORMAT only announces the format; reading goes on.
        if (code != MPG123_OK && code != MPG123_NEW_FORMAT)
            fail("decoding failed", path);
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    return samples;
}
