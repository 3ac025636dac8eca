// Reading and writing WAV, FLAC and AIFF with libsndfile.
#include "audio_file.h"

#include <sndfile.h>
#include <strings.h>
#include <cstring>

namespace render {

namespace {

struct Container {
    const char* extension;
    int format;
    const char* name;
};
// .aif and .aiff both map to AIFF.
const Container kContainers[] = {
    {".wav", SF_FORMAT_WAV, "WAV"},
    {".flac", SF_FORMAT_FLAC, "FLAC"},
    {".aif", SF_FORMAT_AIFF, "AIFF"},
    {".aiff", SF_FORMAT_AIFF, "AIFF"},
};

const Container* containerFor(const std::string& path) {
    for (const Container& c : kContainers) {
        const size_t n = strlen(c.extension);
        // The match is case-insensitive and only at the end of the path. The path must be longer
        // than the extension, so a bare ".wav" matches nothing.
        if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, c.extension) == 0) return &c;
    }
    return nullptr;
}

// Any other text, "24" included, gives 24-bit PCM.
int subtypeFor(const std::string& bits) {
    if (bits == "16") return SF_FORMAT_PCM_16;
    if (bits == "32f") return SF_FORMAT_FLOAT;
    return SF_FORMAT_PCM_24;
}

}  // namespace

bool readAudioFile(const std::string& path, Audio* audio, std::string* error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // This check comes before the buffer is sized from frames times channels.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(file);
        *error = path + " has no usable audio";
        return false;
    }
    audio->channels = info.channels;
    audio->rate = info.samplerate;
    audio->samples.assign(static_cast<size_t>(info.frames) * info.channels, 0.0);
    // Reads whole frames as doubles. libsndfile by default scales integer samples into the -1 to 1
    // range.
    const sf_count_t got = sf_readf_double(file, audio->samples.data(), info.frames);
    sf_close(file);
    // The buffer is trimmed to the frames actually read. A negative count from a failed read
    // leaves it empty.
    audio->samples.resize(static_cast<size_t>(got > 0 ? got : 0) * info.channels);
    return true;
}

bool writeAudioFile(const std::string& path, const Audio& audio, const std::string& bits, std::string* error) {
    const Container* container = containerFor(path);
    if (!container) {
        *error = "cannot tell the format of " + path + " (use .wav, .flac, .aif or .aiff)";
        return false;
    }
    SF_INFO info{};
    info.channels = audio.channels;
    // The rate is rounded to whole Hz, so 44100.4 becomes 44100.
    info.samplerate = static_cast<int>(audio.rate + 0.5);
    info.format = container->format | subtypeFor(bits);
    // The container and sample-format pair is checked before any file is created, so an
    // unsupported pair such as AIFF with 32f leaves no file behind.
    if (!sf_format_check(&info)) {
        *error = std::string(container->name) + " cannot hold " + bits + "-bit samples";
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        *error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Integer formats clip instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = static_cast<sf_count_t>(audio.frames());
    const sf_count_t written = sf_writef_double(file, audio.samples.data(), frames);
    // The close result is checked as well, because buffered data may only fail when it is flushed.
    const int closed = sf_close(file);
    if (written != frames || closed != 0) {
        *error = "writing " + path + " failed";
        return false;
    }
    return true;
}

std::string describeFormat(const std::string& path, const std::string& bits) {
    const Container* container = containerFor(path);
    if (!container) return {};
    // "32f" reads as "32-bit float" and any other bits text as "<bits>-bit", giving for example
    // "FLAC 16-bit".
    return std::string(container->name) + (bits == "32f" ? " 32-bit float" : " " + bits + "-bit");
}

}  // namespace render
