// The WAV reader and the resampler of jsfx::AudioFile.
//
// A WAV file is outside input: every offset and size is computed in 64 bits against the bytes
// actually read, and every allocation failure becomes "no file".

#include "jsfx/audio_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sys/files.h"

namespace jsfx {

namespace {

// The smallest file is the 12-byte RIFF header, an 8-byte fmt header with its 16-byte body, and an
// 8-byte data header: 12 + 24 + 8 = 44.
constexpr size_t kMinWavBytes = 44;
constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kFormatFloat = 3;
constexpr uint32_t kFormatExtensible = 0xFFFE;
// The number of input frames weighted for each output frame.
constexpr int kResampleTaps = 32;

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Little-endian, with the low half first.
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// Strict UTF-8: no stray continuation bytes, overlong forms, surrogates or values past
// U+10FFFF.
bool isValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = s[i];
    size_t extra;
    uint32_t value, minimum;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, value = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, value = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, value = c & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // The lead byte needs `extra` bytes after it. For example, a lone C3 at the end gives n - i =
    // 1 with extra = 1 and fails.
    if (n - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      value = value << 6 | (s[i + k] & 0x3F);
    }
    // Rejects overlong forms such as C0 80 (value 0, below 0x80), surrogates and values past
    // U+10FFFF.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The raw fields of the fmt chunk. found tells a file without a usable fmt chunk apart from one
// whose fields happen to be zero.
struct WavFormat {
  bool found = false;
  uint32_t tag = 0;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t blockAlign = 0;
  uint32_t bits = 0;
};

bool supported(const WavFormat& f) {
  if (!f.found || f.channels < 1 || f.channels > uint32_t(AudioFile::kMaxChannels)) return false;
  // The rate is kept as a signed 32-bit number; a larger one would turn negative.
  if (f.sampleRate == 0 || f.sampleRate > uint32_t(INT32_MAX)) return false;
  // A frame must hold one sample per channel. For example, stereo 24-bit needs at least 6 bytes. A
  // wider block is allowed, and decodeFrames skips its extra bytes.
  if (f.blockAlign == 0 || uint64_t(f.blockAlign) < uint64_t(f.channels) * (f.bits / 8)) return false;
  if (f.tag == kFormatPcm) return f.bits == 16 || f.bits == 24 || f.bits == 32;
  if (f.tag == kFormatFloat) return f.bits == 32 || f.bits == 64;
  return false;
}

// One sample as a double, by format and bit depth.
template <uint32_t Tag, uint32_t Bits>
double decodeSample(const uint8_t* p) {
  if constexpr (Tag == kFormatPcm && Bits == 16) {
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
    return double(int16_t(uint16_t(le16(p)))) / 32768.0;
  } else if constexpr (Tag == kFormatPcm && Bits == 24) {
    int32_t v = int32_t(le16(p) | uint32_t(p[2]) << 16);
    // Sign-extends 24 bits. For example, bytes 00 00 80 give 0x800000, which becomes -8388608 and
    // then -1.0.
    if (v & 0x800000) v -= 0x1000000;
    return double(v) / 8388608.0;
  } else if constexpr (Tag == kFormatPcm && Bits == 32) {
    return double(int32_t(le32(p))) / 2147483648.0;
  } else if constexpr (Tag == kFormatFloat && Bits == 32) {
    const uint32_t bits = le32(p);
    float v;
    // memcpy reinterprets the bits without violating aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    return v;
  } else {
    const uint64_t bits = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
}

// Every sample of every frame, each rounded to the nearest 32-bit float.
template <uint32_t Tag, uint32_t Bits>
void decodeFrames(const uint8_t* data, uint64_t frames, const WavFormat& f, double* out) {
  for (uint64_t n = 0; n < frames; ++n) {
    // Frames are blockAlign bytes apart, and a frame's samples are packed Bits/8 bytes apart from
    // its start.
    const uint8_t* frame = data + n * f.blockAlign;
    for (uint32_t c = 0; c < f.channels; ++c)
      *out++ = double(float(decodeSample<Tag, Bits>(frame + c * (Bits / 8))));
  }
}

// Called only after supported(), so any tag that is not PCM is float, and 32 bits then means
// 32-bit float.
void decode(const uint8_t* data, uint64_t frames, const WavFormat& f, double* out) {
  if (f.tag == kFormatPcm && f.bits == 16) return decodeFrames<kFormatPcm, 16>(data, frames, f, out);
  if (f.tag == kFormatPcm && f.bits == 24) return decodeFrames<kFormatPcm, 24>(data, frames, f, out);
  if (f.tag == kFormatPcm && f.bits == 32) return decodeFrames<kFormatPcm, 32>(data, frames, f, out);
  if (f.bits == 32) return decodeFrames<kFormatFloat, 32>(data, frames, f, out);
  decodeFrames<kFormatFloat, 64>(data, frames, f, out);
}

}  // namespace

std::shared_ptr<AudioFile> parseWavFile(const uint8_t* data, size_t size) {
  if (!data || size < kMinWavBytes || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0)
    return nullptr;
  WavFormat format;
  bool haveData = false;
  uint64_t dataOffset = 0, dataSize = 0;
  // Runs while a whole chunk header fits. Fewer than 8 trailing bytes are ignored. If a file holds
  // several fmt or data chunks, the last of each wins.
  for (uint64_t pos = 12; pos + 8 <= size;) {
    const uint8_t* header = data + pos;
    const uint64_t chunkSize = le32(header + 4);
    // Computed in 64 bits, so the end cannot wrap even where size_t is 32 bits.
    const uint64_t start = pos + 8, end = start + chunkSize;
    if (end > size) return nullptr;  // wherever it lies, a chunk past the end spoils the file
    const uint8_t* body = data + start;
    // A fmt chunk shorter than 16 bytes is skipped. If no other one exists, the file is
    // unsupported.
    if (std::memcmp(header, "fmt ", 4) == 0 && chunkSize >= 16) {
      format.found = true;
      format.tag = le16(body);
      format.channels = le16(body + 2);
      format.sampleRate = le32(body + 4);
      format.blockAlign = le16(body + 12);
      format.bits = le16(body + 14);
      // Extensible: the sub-format identifier begins with the plain format tag.
      if (format.tag == kFormatExtensible && chunkSize >= 40) format.tag = le16(body + 24);
    } else if (std::memcmp(header, "data", 4) == 0) {
      haveData = true;
      dataOffset = start;
      dataSize = chunkSize;
    }
    // Odd-sized chunks carry a pad byte. For example, a 3-byte chunk at 12 starts at 20 and ends
    // at 23, so the next one starts at 24.
    pos = end + (chunkSize & 1);
  }
  if (!haveData || !supported(format)) return nullptr;
  // A trailing partial frame is dropped. For example, 10 data bytes with 4-byte frames give 2
  // frames.
  const uint64_t frames = dataSize / format.blockAlign;
  // Checked by division, so frames * channels cannot overflow.
  if (frames > AudioFile::kMaxSamples / format.channels) return nullptr;
  try {
    auto file = std::make_shared<AudioFile>();
    file->channels = int32_t(format.channels);
    file->sampleRate = int32_t(format.sampleRate);
    file->samples.resize(size_t(frames * format.channels));
    decode(data + dataOffset, frames, format, file->samples.data());
    return file;
  } catch (...) {  // out of memory
    return nullptr;
  }
}

std::shared_ptr<AudioFile> loadWavFile(const std::string& path) {
  // Empty or invalid UTF-8 paths are refused before the file system is touched.
  if (path.empty() || !isValidUtf8(path)) return nullptr;
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  if (!sys::readRegularFile(path, kMaxWavFileBytes, &bytes, &size)) return nullptr;
  return parseWavFile(bytes.get(), size);
}

// On any failure it returns false and leaves *result untouched. The same rate also returns false.
bool AudioFile::resampled(int32_t newRate, std::vector<double>* result) const {
  if (newRate < 1 || newRate == sampleRate || samples.empty() || channels < 1 || sampleRate < 1)
    return false;
  const size_t count = size_t(channels);
  const uint64_t frames = samples.size() / count;
  // Rounds up. For example, 100 frames from 44100 to 48000 Hz give ceil(108.84) = 109.
  const double newFramesExact = std::ceil(double(frames) * double(newRate) / double(sampleRate));
  // Written as a negated comparison so that a NaN also fails.
  if (!(newFramesExact <= double(kMaxSamples / count))) return false;
  const uint64_t newFrames = uint64_t(newFramesExact);
  std::vector<double> out;
  try {
    out.assign(size_t(newFrames * count), 0.0);
  } catch (...) {
    return false;
  }
  const double step = double(sampleRate) / double(newRate);
  // When downsampling, the sinc band is lowered to the new Nyquist frequency. When upsampling it
  // stays at 1.
  const double cutoff = std::fmin(double(newRate) / double(sampleRate), 1.0);
  const double pi = 3.14159265358979323846;
  for (uint64_t i = 0; i < newFrames; ++i) {
    const double p = double(i) * step;
    // The 32 taps run from 15 frames before floor(p) to 16 after it. For example, p = 10.25 gives
    // j0 = -5, and j is clipped to run from 0 through 26.
    const int64_t j0 = int64_t(std::floor(p)) - (kResampleTaps / 2 - 1);
    double* frame = out.data() + i * count;
    double weightSum = 0;
    for (int64_t j = std::max<int64_t>(j0, 0); j < j0 + kResampleTaps && j < int64_t(frames); ++j) {
      const double d = p - double(j);
      // A Hann window that reaches zero at a distance of 16 frames.
      const double window = 0.5 + 0.5 * std::cos(pi * d / (kResampleTaps / 2));
      const double x = cutoff * pi * d;
      // Uses the limit of sin(x)/x at zero.
      const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
      const double weight = sinc * cutoff * window;
      const double* source = samples.data() + size_t(j) * count;
      for (size_t c = 0; c < count; ++c) frame[c] += weight * source[c];
      weightSum += weight;
    }
    // Normalizing by the summed weights keeps a constant signal constant, even near the ends where
    // taps were clipped.
    if (weightSum != 0.0)
      for (size_t c = 0; c < count; ++c) frame[c] /= weightSum;
  }
  result->swap(out);
  return true;
}

// After the swap *converted holds the old samples. Playback starts over at position 0. The caller
// must supply samples with the same channel count.
void AudioFile::adopt(std::vector<double>* converted, int32_t newRate) {
  samples.swap(*converted);
  sampleRate = newRate;
  position = 0;
}

// If resampling fails, the file is left unchanged.
bool AudioFile::resample(int32_t newRate) {
  std::vector<double> converted;
  if (!resampled(newRate, &converted)) return false;
  adopt(&converted, newRate);
  return true;
}

}  // namespace jsfx
