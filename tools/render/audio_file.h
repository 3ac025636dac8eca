// Audio files through libsndfile, and the renderer's in-memory audio.
#pragma once
#include <string>
#include <vector>

namespace render {

struct Audio {
    int channels = 0;
    double rate = 0;
    std::vector<double> samples;  // interleaved frames
    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

bool readAudioFile(const std::string& path, Audio* audio, std::string* error);
// The container follows the extension (.wav, .flac, .aif/.aiff); bits is "16", "24" or "32f".
bool writeAudioFile(const std::string& path, const Audio& audio, const std::string& bits, std::string* error);
// "WAV 24-bit" and the like, or empty for an extension we do not write.
std::string describeFormat(const std::string& path, const std::string& bits);

}  // namespace render
