// jsfx::AudioFile: a WAV file decoded into memory for the file built-ins, the WAV reader and
// the resampler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jsfx/spin_lock.h"

namespace jsfx {

// A decoded file: interleaved samples (frame n, channel c at n x channels + c) and the read
// position of the file built-ins. Held by shared pointers from a program's handle table.
// Threads: the built-ins take access around every use, since @gfx and the audio sections
// may both read one file. A resample holds resampling while it computes and access only to
// take the result over, so a reader on another thread never waits for the computation.
class AudioFile {
 public:
  static constexpr int32_t kMaxChannels = 64;
  static constexpr size_t kMaxSamples = 100000000;

  int32_t channels = 0;
  int32_t sampleRate = 0;
  std::vector<double> samples;
  size_t position = 0;
  mutable SpinLock access;
  mutable SpinLock resampling;

  // The samples converted to newRate Hz with a 32-tap windowed sinc (cutoff at the lower of
  // the two Nyquist rates), into out. Nothing happens when newRate is below 1 or the present
  // rate, the file is empty, the result would exceed kMaxSamples or its memory cannot be had;
  // false then. Reads only the samples, channels and rate.
  bool resampled(int32_t newRate, std::vector<double>* out) const;
  // Takes over resampled samples at their rate and rewinds; converted gets the old samples.
  void adopt(std::vector<double>* converted, int32_t newRate);
  // resampled() and adopt() in one.
  bool resample(int32_t newRate);
};

// The largest file a RIFF header can describe: its 8-byte header and a 32-bit size.
constexpr uint64_t kMaxWavFileBytes = 8 + 0xFFFFFFFFull;

// Decodes a RIFF/WAVE image held in memory: 16, 24 or 32-bit integer PCM or 32 or 64-bit
// float, plain or extensible, 1 to 64 channels, at most kMaxSamples samples, each rounded to
// a 32-bit float. Null for anything else, a chunk that runs past the end, or no memory.
std::shared_ptr<AudioFile> parseWavFile(const uint8_t* data, size_t size);

// Reads and decodes the regular file at a UTF-8 path (up to kMaxWavFileBytes); null when the
// path is not valid UTF-8, the file cannot be read or does not decode.
std::shared_ptr<AudioFile> loadWavFile(const std::string& path);

}  // namespace jsfx
