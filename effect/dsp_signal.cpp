// The signal path around the frame loop (signal_frames.h): the gain computer and its curves,
// the solo/mute targets, the FFT convolution of each block and the @block section.

#include <cmath>
#include <cstring>

#include "effect/block_copy.h"
#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "effect/signal_sizes.h"
#include "jsfx/builtins/fft.h"

using linear_vxr::finiteOrZero;
using linear_vxr::truth;
namespace layout = linear_vxr::layout;

// ---- gain computer ----

double LinearVXR_Program::bandGainFromTable(double table, double b, double level) {
  // Each read goes through mem[]'s bounds rule: the table may lie anywhere.
  const double makeup = *memAt(table + b);
  const double upKnee = *memAt(table + 11 + b);
  const double downKnee = *memAt(table + 14 + b);
  const double upSlope = *memAt(table + 17 + b);
  const double downSlope = *memAt(table + 20 + b);
  const double up = std::fmin(std::fmax(0.0, upKnee - level) * upSlope, max_boost);
  const double down = std::fmax(0.0, level - downKnee) * downSlope;
  return up - down + makeup;
}

void LinearVXR_Program::updateBandCurves() {
  for (int b = 0; b < 3; ++b) {
    const double shift = (1 - depth) * depth_shift + cell(thr + b);
    cell(cv_tu + b) = finiteOrZero(shift + cell(scr + up_t + b));
    cell(cv_td + b) = finiteOrZero(shift + cell(scr + dn_t + b));
    cell(cv_uk + b) = finiteOrZero((truth(cell(byp_up + b)) ? 0 : up_str * depth) * up_slope);
    cell(cv_dk + b) =
        finiteOrZero(std::fmin(1, 2 * (truth(cell(byp_dn + b)) ? 0 : dn_str * depth)));
  }
}

void LinearVXR_Program::updateSoloMute() {
  const double solo[3] = {jsfx::loadShared(slider24), jsfx::loadShared(slider25),
                          jsfx::loadShared(slider26)};
  const double mute[3] = {jsfx::loadShared(slider27), jsfx::loadShared(slider28),
                          jsfx::loadShared(slider29)};
  const bool any = solo[0] >= 0.5 || solo[1] >= 0.5 || solo[2] >= 0.5;
  double* target[3] = {&smt0, &smt1, &smt2};
  bool held = any;
  for (int b = 0; b < 3; ++b) {
    const bool plays = !any || solo[b] >= 0.5;
    *target[b] = (plays ? 1.0 : 0.0) * (mute[b] >= 0.5 ? 0.0 : 1.0);
    held = held || mute[b] >= 0.5;
  }
  ag_hold = held ? 1 : 0;
}

// ---- per FFT block and per @block ----

// Overlap-save convolution of the input window with both kernels: the last blk frames of
// each result are free of wrap-around and are read during the next block.
void LinearVXR_Program::fftConvolveBlock() {
  const size_t length = size_t(2 * nfft);
  double* const m = ram;
  double* const work = m + int32_t(layout::kWork);
  double* const window = m + int32_t(layout::kInputWindow);
  linear_vxr::copyDoubles(work, window, int32_t(length));
  jsfx::fft(this, &zb, &nfft);
  linear_vxr::copyDoubles(m + int32_t(layout::kLowResult), work, int32_t(length));
  jsfx::convolve_c(this, &y1, &h1s, &nfft);
  jsfx::ifft(this, &y1, &nfft);
  linear_vxr::copyDoubles(m + int32_t(layout::kHighResult), work, int32_t(length));
  jsfx::convolve_c(this, &y2, &h2s, &nfft);
  jsfx::ifft(this, &y2, &nfft);
  const size_t shift = size_t(2 * blk);
  std::memmove(window, window + shift, (length - shift) * sizeof(double));
}

void LinearVXR_Program::readBlockInputs(double* to) {
  readSliders(to);
  double* const rest = to + linear_vxr::kSliderCount;
  rest[0] = ag_hash;
  rest[1] = oldc_ok;
  rest[2] = f_low;
  rest[3] = f_high;
  rest[4] = split_mode;
}

// @block does its work again only when something that it reads has moved since the last
// @block that did (or @init ran in between): otherwise every value it would compute is there
// already. The slider values fix everything applySliders derives (its constants change only
// in @init), so it runs only for sliders it has not seen (@slider may have just run it); with
// ag_hash and oldc_ok as the loudness check left them, that check finds no change and no
// curves to copy; and with the split in force unchanged the redesign finds nothing to do.
void LinearVXR_Program::sectionBlock() {
  unpackFilterStates();
  double inputs[kBlockInputCount];
  readBlockInputs(inputs);
  if (lastBlockInputsValid && std::memcmp(inputs, lastBlockInputs, sizeof inputs) == 0) return;
  if (!(lastAppliedSlidersValid &&
        std::memcmp(inputs, lastAppliedSliders, sizeof lastAppliedSliders) == 0))
    applySliders();
  checkLoudnessSettings();
  redesignSplitIfChanged();
  readBlockInputs(lastBlockInputs);
  lastBlockInputsValid = true;
}
