// Loudness matching: K-weighted input and output power over 10 ms frames, averaged over
// about two seconds, and the gain that brings the output to the input's loudness. A change
// of settings re-estimates the output power from a short history of measured frames. The
// estimate carried over an @init or read from a state is first made sound.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "jsfx/builtins/core.h"

using linear_vxr::finiteOrZero;
using linear_vxr::truth;
namespace layout = linear_vxr::layout;

namespace {

// Weights of the settings fingerprint by slider number; 0 for the sliders that do not
// change what the estimate measures (Out Gain, Auto Gain, Theme, Solo, Mute, Mix, On).
constexpr double kFingerprintWeights[linear_vxr::kSliderCount + 1] = {
    0,    1.1,  2.3,  3.7,  0, 5.9, 7.1,  11.3,   13.7, 17.9, 19.3, 23.9, 29.1, 31.7, 37.3, 41.9,
    43.1, 47.3, 53.9, 59.3, 0, 0,   0.31, 0.0071, 0,    0,    0,    0,    0,    0,    0,    0};

using layout::kHistoryRowLength;

// The amplitude gain that brings the output power to the input's, within minimum .. maximum
// whatever the powers: a silent output asks for the maximum, a ratio that is not a number
// gives the minimum.
double targetGain(double pin, double pout, double minimum, double maximum) {
  if (!(pout > 0)) return maximum;
  return std::fmin(std::fmax(minimum, std::sqrt(std::fabs(pin / pout))), maximum);
}

}  // namespace

double LinearVXR_Program::settingsFingerprint() {
  double sum = 0;
  for (int n = 1; n <= linear_vxr::kSliderCount; ++n)
    if (kFingerprintWeights[n] != 0)
      sum += jsfx::loadShared(sliderVariable(n)) * kFingerprintWeights[n];
  return sum;
}

void LinearVXR_Program::initLoudness() {
  ag_frame = std::floor(srate * 0.01 + 0.5);
  ag_frames = 200;
  ag_abs = 1.1724653045822981e-7;
  ag_min = 0.001;
  ag_max = 15.848931924611133;
  ag_np = 50;
  ag_hn = 100;
  ag_smooth = finiteOrZero(1 - std::exp(-1 / (srate * 0.05)));
}

void LinearVXR_Program::keepOrResetLoudness() {
  // The partial frame's band sums go with the other frame accumulators, so that no history
  // row adds up more than one frame.
  ag_s0 = ag_s1 = ag_s2 = 0;
  ag_e0 = ag_e1 = ag_e2 = 0;
  const double fingerprint = settingsFingerprint();
  const bool changed = std::fabs(fingerprint - ag_hash) > 0.01;
  if (!truth(ag_ready) || (changed && (!truth(oldc_ok) || !(ag_n > 0))))
    startLoudnessEstimate(fingerprint);
  else
    makeLoudnessSound();
  ag_glide = 0;
}

void LinearVXR_Program::startLoudnessEstimate(double fingerprint) {
  oldc_ok = 0;
  ag_c = 1;
  ag_t = 1;
  ag_n = 0;
  ag_pin = 0;
  ag_pout = 0;
  ag_miss = 0;
  ag_hash = fingerprint;
  ag_ready = 1;
}

// The ranges, each value on its own:
//   ag_ready          0 or 1;
//   ag_hash           finite (one that matches no settings only reads as a change of them);
//   ag_n              a whole number from 0 up;
//   ag_pin, ag_pout   finite and not negative;
//   ag_t, ag_c        ag_min .. ag_max as floats round them (a state holds floats, and the
//                     float nearest ag_max lies just above it), then held to the bound itself.
// The values belong together (the target comes from the powers, the count weighs them), so
// one value out of its range starts the whole estimate anew instead of pairing a replacement
// with values that were not computed with it.
void LinearVXR_Program::makeLoudnessSound() {
  const auto gainInBound = [&](double gain) {
    return gain >= double(float(ag_min)) && gain <= double(float(ag_max));
  };
  const auto power = [](double p) { return std::isfinite(p) && p >= 0; };
  const bool sound = (ag_ready == 0 || ag_ready == 1) && std::isfinite(ag_hash) &&
                     std::isfinite(ag_n) && ag_n >= 0 && ag_n == std::floor(ag_n) &&
                     power(ag_pin) && power(ag_pout) && gainInBound(ag_t) && gainInBound(ag_c);
  if (!sound) {
    startLoudnessEstimate(settingsFingerprint());
    return;
  }
  ag_t = linear_vxr::clampTo(ag_t, ag_min, ag_max);
  ag_c = linear_vxr::clampTo(ag_c, ag_min, ag_max);
}

void LinearVXR_Program::checkLoudnessSettings() {
  const double fingerprint = settingsFingerprint();
  if (std::fabs(fingerprint - ag_hash) > 0.01) {
    ag_hash = fingerprint;
    if (truth(oldc_ok) && ag_n > 0)
      reestimateOutputPower();
    else
      dropLoudnessEstimate();
    oldc_ok = 0;
  }
  if (!truth(oldc_ok)) {
    double length = layout::kCurveTableLength;
    jsfx::memcpy(this, &ag_oldc, &mk_now, &length);
    ag_ing = ing;
    oldc_ok = 1;
  }
}

// No estimate to correct: drop it, with every frame accumulator, and let the new one glide in.
void LinearVXR_Program::dropLoudnessEstimate() {
  ag_n = ag_pin = ag_pout = ag_miss = 0;
  ag_cnt = ag_fi = ag_fo = 0;
  ag_s0 = ag_s1 = ag_s2 = 0;
  ag_e0 = ag_e1 = ag_e2 = 0;
  ag_glide = 1;
}

// Predicts the output power under the new settings from the history rows: each row's band
// power scaled by the change of its band's gain from the old curves to the new ones (the sums
// on the vector path, LoudnessPrediction).
void LinearVXR_Program::reestimateOutputPower() {
  const double inputRatio = ing / ag_ing;
  const double d = 20 * std::log10(inputRatio);
  // Each read goes through mem[]'s bounds rule: the tables may lie anywhere.
  double oldTable[layout::kCurveTableLength], newTable[layout::kCurveTableLength];
  for (int i = 0; i < layout::kCurveTableLength; ++i) {
    oldTable[i] = *memAt(ag_oldc + i);
    newTable[i] = *memAt(mk_now + i);
  }
  const double bandGains[3] = {cell(glin), cell(glin + 1), cell(glin + 2)};
  const int32_t rows = std::min(linear_vxr::loopCount(ag_hc), 100);
  // The history through one pointer where it lies whole inside the array at a whole index,
  // as @init places it; anywhere else, value by value under mem[]'s bounds rule.
  const bool whole = ag_hist >= 0 && ag_hist == std::floor(ag_hist) &&
                     ag_hist + kHistoryRowLength * 100 <= double(ramSize);
  double copied[kHistoryRowLength * 100];
  if (!whole)
    for (int32_t i = 0; i < kHistoryRowLength * rows; ++i) copied[i] = cell(ag_hist + i);
  const double* const history = whole ? ram + int32_t(ag_hist) : copied;

  linear_vxr::LoudnessPrediction job;
  job.history = history;
  job.rows = rows;
  linear_vxr::readBandCurves(oldTable, &job.before);
  linear_vxr::readBandCurves(newTable, &job.after);
  job.levelShift = d;
  job.maxBoost = max_boost;
  for (int b = 0; b < 3; ++b) {
    job.weight[b] = b == 2 ? 2.5 : 1;
    job.oldGain[b] = oldTable[3 + b];
    job.scale[b] = (bandGains[b] / job.oldGain[b]) * inputRatio;
  }
  predictLoudness(job);
  ag_num = job.num;
  ag_den = job.den;
  if (ag_den > 0) {
    const double predicted = std::fabs(db10 * std::log(ag_num / ag_den));
    ag_np = std::fmax(10, std::fmin(std::floor(2 / std::fmax(0.01, predicted) * ag_np), ag_np));
    ag_pout = finiteOrZero(ag_pout * ag_num / ag_den);
    ag_t = targetGain(ag_pin, ag_pout, ag_min, ag_max);
  }
  ag_n = std::fmin(ag_np, ag_n);
  ag_lim = 2 * ag_np;
}

void LinearVXR_Program::predictLoudness(linear_vxr::LoudnessPrediction& job) {
  using linear_vxr::LoudnessPrediction;
  // The job's values from the curves to the scales lie one after another, as doubles.
  constexpr size_t kValueBytes =
      offsetof(LoudnessPrediction, num) - offsetof(LoudnessPrediction, before);
  LastPrediction& last = lastPrediction;
  const int32_t rows = std::clamp(job.rows, 0, layout::kHistoryRows);
  const size_t historyBytes = sizeof(double) * kHistoryRowLength * size_t(rows);
  if (last.valid && last.path == vectorPath && last.job.rows == job.rows &&
      std::memcmp(&last.job.before, &job.before, kValueBytes) == 0 &&
      std::memcmp(last.history, job.history, historyBytes) == 0) {
    job.num = last.job.num;
    job.den = last.job.den;
    return;
  }
  vectorPath->predictLoudness(job);
  last.valid = true;
  last.path = vectorPath;
  last.job = job;
  std::memcpy(last.history, job.history, historyBytes);
}

void LinearVXR_Program::completeLoudnessFrame() {
  ag_fi = finiteOrZero(ag_fi / ag_frame);
  ag_fo = finiteOrZero(ag_fo / ag_frame);
  const bool heard = !truth(ag_hold) && ag_fi > ag_abs;
  if (heard && truth(ag_n) && !(ag_fi > 0.01 * ag_pin)) {
    // Frames far below the estimate are left out as pauses are; a whole averaging length
    // of them means a click or a burst lifted the estimate above the programme, so it
    // starts again from this frame, gliding there.
    ag_miss = ag_miss + 1;
    if (ag_miss >= ag_frames) {
      ag_n = 0;
      ag_glide = 1;
    }
  }
  if (heard && (!truth(ag_n) || ag_fi > 0.01 * ag_pin)) {
    ag_miss = 0;
    double n = ag_n + 1;
    if (ag_lim > 0) {
      ag_lim = ag_lim - 1;
      n = std::fmin(ag_np, n);
    }
    ag_n = n;
    ag_a = std::fmax(1 / n, 1 / ag_frames);
    ag_pin = finiteOrZero(ag_pin + (ag_fi - ag_pin) * ag_a);
    ag_pout = finiteOrZero(ag_pout + (ag_fo - ag_pout) * ag_a);
    ag_t = targetGain(ag_pin, ag_pout, ag_min, ag_max);
    if (linear_vxr::nearlyEqual(n, 1) && !truth(ag_glide)) ag_c = ag_t;

    int32_t row = jsfx::toIntSaturated(ag_hp);
    if (row < 0 || row >= 100) row = 0;
    double* const history = memAt(ag_hist + kHistoryRowLength * row);
    history[0] = finiteOrZero(ag_e0 / (ag_s0 + 1e-30));
    history[1] = finiteOrZero(ag_e1 / (ag_s1 + 1e-30));
    history[2] = finiteOrZero(ag_e2 / (ag_s2 + 1e-30));
    history[3] = ag_s0;
    history[4] = ag_s1;
    history[5] = ag_s2;
    ag_hp = row + 1 >= ag_hn ? 0 : row + 1;
    ag_hc = std::fmin(ag_hc + 1, ag_hn);
  }
  ag_cnt = ag_fi = ag_fo = 0;
  ag_e0 = ag_e1 = ag_e2 = 0;
  ag_s0 = ag_s1 = ag_s2 = 0;
}
