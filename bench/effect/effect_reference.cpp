// Renders a fixed set of scenes through the compressor (doubles in, doubles out, the way the
// shell drives it) and writes the output and the band detector states after every block to a
// file, or compares a fresh render with such a file. A change that should leave the arithmetic
// alone must compare exactly; one that replaces log/exp or contracts into FMA must stay close.
// Usage: effect_reference write|compare FILE [LOOP]; LOOP "SSE2" forces the baseline frame loop.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "effect/effect_entry.h"
#include "effect/linear_vxr_program.h"
#include "jsfx/effect_instance.h"

namespace {

struct SliderPoint {
  int32_t frame, number;
  double value;
};

enum class Signal { kNoise, kMusic, kBursts };

struct Scene {
  const char* name;
  double rate;
  std::vector<int32_t> blocks;  // block sizes, repeated
  Signal signal;
  double seconds;
  std::vector<SliderPoint> sliders;  // frame 0: before the first block
  int sweep;                         // 0 none, 22 or 23: that split moves every block
  int sweepRuns = 1;                 // the sweep moves this many times per block, as evenly
                                     // spaced points split a host's block
};

std::vector<Scene> scenes() {
  return {
      {"defaults 48k/128", 48000, {128}, Signal::kNoise, 2, {}, 0},
      {"music 48k/32", 48000, {32}, Signal::kMusic, 3, {}, 0},
      {"old split, no auto gain 44.1k/1024", 44100, {1024}, Signal::kMusic, 2,
       {{0, 5, 1}, {0, 20, 0}}, 0},
      {"low split sweep 96k/128", 96000, {128}, Signal::kMusic, 1.5, {}, 22},
      {"high split sweep 48k/128", 48000, {128}, Signal::kNoise, 1, {}, 23},
      {"old low split sweep 48k/128", 48000, {128}, Signal::kMusic, 1, {{0, 5, 1}}, 22},
      {"192k/512", 192000, {512}, Signal::kMusic, 1, {{0, 1, 70}}, 0},
      {"bursts and non-finite input 48k/irregular", 48000, {1, 7, 200, 1000, 64}, Signal::kBursts,
       2, {}, 0},
      {"settings moving 48k/128", 48000, {128}, Signal::kMusic, 4,
       {{24000, 1, 60},
        {48000, 27, 1},
        {60000, 27, 0},
        {72000, 25, 1},
        {90000, 25, 0},
        {96000, 30, 50},
        {110000, 31, 0},
        {130000, 31, 1},
        {140000, 3, 6},
        {150000, 8, -10},
        {160000, 13, 1},
        {170000, 2, 90},
        {180000, 18, 100}},
       0},
      {"old low split, 16 points per block 48k/128", 48000, {128}, Signal::kMusic, 1, {{0, 5, 1}},
       22, 16},
      {"low split, a point every frame 48k/128", 48000, {128}, Signal::kNoise, 0.5, {}, 22, 128},
  };
}

void makeSignal(Signal kind, double rate, size_t frames, std::vector<double>* left,
                std::vector<double>* right) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  left->assign(frames, 0);
  right->assign(frames, 0);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    double l = 0, r = 0;
    switch (kind) {
      case Signal::kNoise:
        l = 0.5 * u(rng);
        r = 0.5 * u(rng);
        break;
      case Signal::kMusic: {
        // A bass line, a swept tone and noise hits, with loud and quiet passages and gaps of
        // digital silence.
        const double envelope = 0.05 + 0.6 * std::fabs(std::sin(0.7 * t));
        const double bass = std::sin(2 * M_PI * 55 * t) * (std::fmod(t, 0.5) < 0.3 ? 1 : 0.1);
        const double sweep = std::sin(2 * M_PI * (300 + 2000 * std::fmod(t, 1.0)) * t);
        const double hit = std::fmod(t, 0.25) < 0.01 ? u(rng) : 0.02 * u(rng);
        l = envelope * (0.6 * bass + 0.3 * sweep + hit);
        r = envelope * (0.5 * bass - 0.3 * sweep + hit);
        if (std::fmod(t, 1.3) > 1.2) l = r = 0;
        break;
      }
      case Signal::kBursts: {
        l = 0.3 * u(rng);
        r = 0.3 * u(rng);
        const size_t k = i % 24000;
        if (k == 1000) l = std::numeric_limits<double>::quiet_NaN();
        if (k == 1001) r = std::numeric_limits<double>::infinity();
        if (k == 5000) l = r = -std::numeric_limits<double>::infinity();
        if (k >= 9000 && k < 9100) l = r = 0;
        if (k >= 12000 && k < 12010) l = r = 1e-310;
        if (k == 15000) l = 1e30;
        if (k >= 18000 && k < 18003) r = std::numeric_limits<double>::quiet_NaN();
        break;
      }
    }
    (*left)[i] = l;
    (*right)[i] = r;
  }
}

// One scene's output and its states after each block (s0..s2, e0..e2).
struct Render {
  std::vector<double> left, right, states;
};

Render render(const Scene& s, bool baseline) {
  jsfx::EffectInstance instance(createEffectProgram(), &effectDescriptor());
  auto& p = static_cast<LinearVXR_Program&>(*instance.program);
  if (baseline) p.vectorPath = &linear_vxr::kVectorPathSse2;
  int32_t largest = 0;
  for (int32_t b : s.blocks) largest = std::max(largest, b);
  instance.setRate(s.rate, largest);
  const size_t frames = size_t(s.rate * s.seconds);
  std::vector<double> inL, inR;
  makeSignal(s.signal, s.rate, frames, &inL, &inR);
  Render out;
  out.left.assign(frames, 0);
  out.right.assign(frames, 0);
  size_t next = 0;
  double split = s.sweep == 22 ? 88.3 : 2500, step = s.sweep == 22 ? 0.7 : 10;
  for (size_t start = 0, k = 0; start < frames; ++k) {
    while (next < s.sliders.size() && size_t(s.sliders[next].frame) <= start) {
      instance.setSlider(s.sliders[next].number, s.sliders[next].value, true);
      ++next;
    }
    const int32_t n = int32_t(std::min(size_t(s.blocks[k % s.blocks.size()]), frames - start));
    const int32_t runs = s.sweep != 0 ? std::max(1, std::min(s.sweepRuns, n)) : 1;
    for (int32_t r = 0; r < runs; ++r) {
      if (s.sweep != 0) {
        split += step;
        const double lo = s.sweep == 22 ? 60 : 1600, hi = s.sweep == 22 ? 130 : 4000;
        if (split > hi || split < lo) step = -step;
        instance.setSlider(s.sweep, split, true);
      }
      const int32_t from = r * n / runs, to = (r + 1) * n / runs;
      const double* in[2] = {inL.data() + start + from, inR.data() + start + from};
      double* o[2] = {out.left.data() + start + from, out.right.data() + start + from};
      instance.runBlock(in, 2, o, 2, to - from, nullptr, nullptr);
    }
    for (double v : {p.s0, p.s1, p.s2, p.e0, p.e1, p.e2}) out.states.push_back(v);
    start += size_t(n);
  }
  return out;
}

void writeArray(FILE* f, const std::vector<double>& v) {
  const uint64_t n = v.size();
  std::fwrite(&n, sizeof n, 1, f);
  std::fwrite(v.data(), sizeof(double), v.size(), f);
}

bool readArray(FILE* f, std::vector<double>* v) {
  uint64_t n = 0;
  if (std::fread(&n, sizeof n, 1, f) != 1 || n > (uint64_t(1) << 28)) return false;
  v->resize(size_t(n));
  return std::fread(v->data(), sizeof(double), v->size(), f) == v->size();
}

// The number of values whose bits differ, the largest difference relative to the reference's
// peak and the largest relative to the value itself (values above 1e-9 of the peak).
void compare(const char* what, const std::vector<double>& ref, const std::vector<double>& now) {
  if (ref.size() != now.size()) {
    std::printf("  %-7s length %zu, reference %zu\n", what, now.size(), ref.size());
    return;
  }
  double peak = 0, worst = 0, worstRelative = 0;
  size_t differing = 0, nonFinite = 0;
  for (size_t i = 0; i < ref.size(); ++i)
    if (std::isfinite(ref[i])) peak = std::max(peak, std::fabs(ref[i]));
  for (size_t i = 0; i < ref.size(); ++i) {
    if (!std::isfinite(now[i])) ++nonFinite;
    if (std::memcmp(&ref[i], &now[i], sizeof(double)) == 0) continue;
    ++differing;
    const double d = std::fabs(ref[i] - now[i]);
    worst = std::max(worst, d);
    if (std::fabs(ref[i]) > 1e-9 * peak) worstRelative = std::max(worstRelative, d / std::fabs(ref[i]));
  }
  std::printf("  %-7s %7zu values, %7zu differ; largest difference %.2g of the peak, %.2g of the "
              "value%s\n",
              what, ref.size(), differing, peak > 0 ? worst / peak : worst, worstRelative,
              nonFinite ? "; NON-FINITE VALUES" : "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 ||
      (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "compare") != 0)) {
    std::fprintf(stderr, "usage: effect_reference write|compare FILE [SSE2]\n");
    return 2;
  }
  const bool write = std::strcmp(argv[1], "write") == 0;
  const bool baseline = argc == 4 && std::strcmp(argv[3], "SSE2") == 0;
  FILE* f = std::fopen(argv[2], write ? "wb" : "rb");
  if (f == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  for (const Scene& s : scenes()) {
    const Render now = render(s, baseline);
    if (write) {
      writeArray(f, now.left);
      writeArray(f, now.right);
      writeArray(f, now.states);
      continue;
    }
    Render ref;
    if (!readArray(f, &ref.left) || !readArray(f, &ref.right) || !readArray(f, &ref.states)) {
      std::fprintf(stderr, "%s: too short\n", argv[2]);
      return 1;
    }
    std::printf("%s\n", s.name);
    compare("left", ref.left, now.left);
    compare("right", ref.right, now.right);
    compare("states", ref.states, now.states);
  }
  std::fclose(f);
  return 0;
}
