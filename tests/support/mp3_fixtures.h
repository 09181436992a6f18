// Small MP3 files made by the tests themselves, and a reference decode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes `seconds` of a stereo two-tone signal at 44.1 kHz (left and right
// at their own frequencies) as MP3 with an encoder-delay tag.
void writeToneMp3(const std::string& path, double seconds, double leftHz, double rightHz);
// Decodes a whole MP3 as interleaved 16-bit stereo at 44.1 kHz: what a
// player must output for it.
std::vector<int16_t> decodeMp3(const std::string& path);
