// Feeds arbitrary bytes to the WAV reader as a whole file, checks what it accepts against the
// format's limits, and resamples what it decoded to a nearby rate picked by the last byte.
// fuzz-libs: jsfx

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jsfx/audio_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::shared_ptr<jsfx::AudioFile> file = jsfx::parseWavFile(data, size);
  if (!file) return 0;
  const size_t channels = size_t(file->channels);
  if (channels < 1 || channels > size_t(jsfx::AudioFile::kMaxChannels) || file->sampleRate < 1 ||
      file->samples.size() % channels != 0 || file->samples.size() > jsfx::AudioFile::kMaxSamples ||
      file->position != 0)
    std::abort();
  // Every sample was read from the input: at least two bytes each.
  if (file->samples.size() * 2 > size) std::abort();
  // A rate within a factor of two either way keeps the work proportional to the input.
  const int32_t oldRate = file->sampleRate;
  const int64_t rate = int64_t(oldRate) * (4 + data[size - 1] % 13) / 8;
  if (rate >= 1 && rate <= INT32_MAX) {
    const size_t frames = file->samples.size() / channels;
    if (file->resample(int32_t(rate)) &&
        (file->sampleRate != rate ||
         file->samples.size() != channels * size_t(std::ceil(double(frames) * double(rate) / oldRate))))
      std::abort();
  }
  return 0;
}
