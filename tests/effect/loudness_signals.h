#pragma once
// Test signals and a loudness meter for the loudness-matching tests: pink noise, a sine, and
// the K-weighted loudness of ITU-R BS.1770 (its published 48 kHz filter coefficients).

#include <cmath>
#include <cstdint>
#include <random>

#include "effect_fixture.h"

namespace effect_test {

// Pink noise (-3 dB per octave) with the given RMS level in dB relative to full scale: white
// noise through a bank of first-order low-passes an octave and more apart.
inline Stereo pinkNoise(size_t frames, double rmsDb, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> white(0.0, 1.0);
  constexpr double kPoles[] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000};
  constexpr double kGains[] = {0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522};
  Stereo s(frames);
  for (std::vector<double>* channel : {&s.left, &s.right}) {
    double state[5] = {};
    for (size_t i = 0; i < frames; ++i) {
      const double w = white(rng);
      double sum = 0.5362 * w;
      for (int k = 0; k < 5; ++k) sum += state[k] = kPoles[k] * state[k] + kGains[k] * w;
      (*channel)[i] = sum;
    }
  }
  double power = 0;
  for (size_t i = 0; i < frames; ++i) power += s.left[i] * s.left[i] + s.right[i] * s.right[i];
  const double scale = std::pow(10, rmsDb / 20) / std::sqrt(power / (2.0 * double(frames)));
  for (size_t i = 0; i < frames; ++i) {
    s.left[i] *= scale;
    s.right[i] *= scale;
  }
  return s;
}

// A sine on both channels with the given peak level in dB relative to full scale.
inline Stereo sine(size_t frames, double hz, double peakDb, double rate = 48000) {
  Stereo s(frames);
  const double a = std::pow(10, peakDb / 20);
  for (size_t i = 0; i < frames; ++i) s.left[i] = s.right[i] = a * std::sin(2 * M_PI * hz * double(i) / rate);
  return s;
}

// Copies `from` into `into` from frame `at` on.
inline void place(Stereo& into, const Stereo& from, size_t at) {
  for (size_t i = 0; i < from.size() && at + i < into.size(); ++i) {
    into.left[at + i] = from.left[i];
    into.right[at + i] = from.right[i];
  }
}

// Frames [from, from + count) of s.
inline Stereo slice(const Stereo& s, size_t from, size_t count) {
  Stereo part(count);
  for (size_t i = 0; i < count; ++i) {
    part.left[i] = s.left[from + i];
    part.right[i] = s.right[from + i];
  }
  return part;
}

// K-weighted loudness (LKFS, ungated) of frames [from, to) of a 48 kHz signal; the filters
// run from the start so that they have settled.
inline double kWeightedLoudness(const Stereo& s, size_t from, size_t to) {
  struct Section {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double run(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  double sum = 0;
  for (const std::vector<double>* channel : {&s.left, &s.right}) {
    Section shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                  0.73248077421585};
    Section highpass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    for (size_t i = 0; i < to; ++i) {
      const double y = highpass.run(shelf.run((*channel)[i]));
      if (i >= from) sum += y * y;
    }
  }
  return -0.691 + 10 * std::log10(sum / double(to - from));
}

}  // namespace effect_test
