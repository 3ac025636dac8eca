/*
 * Gives the file tests the paths of the WAV fixtures and, for each file the reader accepts, its
 * channel count, sample rate and the exact values reading it must yield. It also gives the names
 * of files it must refuse. fixture only builds a path, and readableFixtures is the reference that
 * decoded output is compared with, entry by entry.
 */
#pragma once
// The WAV fixtures of make_wav_fixtures.py and the values they hold.

#include <string>
#include <vector>

namespace filestest {

// Joins with a single "/", so name must be a bare file name; WAV_FIXTURE_DIR must be defined when
// this header is compiled.
inline std::string fixture(const std::string& name) { return std::string(WAV_FIXTURE_DIR) + "/" + name; }

// One readable file: the format the reader must report and the values it must decode, in file
// order.
struct WavFixture {
  const char* name;
  int channels;
  int sampleRate;
  std::vector<double> samples;  // interleaved, as stored after rounding to 32-bit floats
};

// The function-local static is built once, on the first call, and C++ makes that build
// thread-safe, so threads may share the returned reference. Tests index entry 0 as the 16-bit
// stereo file, so the order is part of the contract.
inline const std::vector<WavFixture>& readableFixtures() {
  // Integer PCM maps to value / 2^(bits-1), for example 1000 / 32768 for 16-bit and 8388607 /
  // 8388608 for 24-bit, so the most negative code reads as exactly -1.0.
  static const std::vector<WavFixture> fixtures = {
      {"pcm16_stereo.wav", 2, 44100,
       {1000 / 32768.0, -1 / 32768.0, 2000 / 32768.0, 32767 / 32768.0, -1.0, 0.0}},
      {"pcm24_mono.wav", 1, 48000, {8388607 / 8388608.0, -1.0, -1 / 8388608.0, 0.5}},
      {"pcm32_mono.wav", 1, 96000,
       {double(float(2147483647 / 2147483648.0)), -1.0, 65536 / 2147483648.0,
        double(float(-3 / 2147483648.0))}},
      {"float32_mono.wav", 1, 22050, {0.5, -0.25, 1.5, -2.0}},
      {"float64_mono.wav", 1, 44100, {double(0.1f), -1.0, double(1e-3f)}},
      {"extensible_pcm16.wav", 2, 44100,
       {1000 / 32768.0, -1 / 32768.0, 2000 / 32768.0, 32767 / 32768.0, -1.0, 0.0}},
      {"extensible_float32.wav", 1, 22050, {0.5, -0.25, 1.5, -2.0}},
      {"padded_layout.wav", 1, 8000, {16 / 32768.0, -16 / 32768.0}},
      {"empty_data.wav", 2, 44100, {}},
  };
  return fixtures;
}

// Files that each break one rule of the reader.
inline const char* const kRefusedFixtures[] = {
    "pcm8.wav",          "pcm20.wav",        "alaw.wav",           "extensible_short_fmt.wav",
    "list_past_end.wav", "no_data.wav",      "zero_rate.wav",      "zero_channels.wav",
    "65_channels.wav",   "small_block_align.wav", "huge_rate.wav", "not_wave.wav",
    "short.wav",
};

}  // namespace filestest
