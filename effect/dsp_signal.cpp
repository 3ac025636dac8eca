// The signal path: per frame silence detection, input gain, the window of the linear-phase
// split, the dry delay, the detector split, band levels, the gain computer, the gain delays,
// the band sum, loudness matching, mix and on/off; per block the FFT convolution and the
// @block section.

#include <cmath>
#include <cstring>

#include "effect/block_copy.h"
#include "effect/filter_bank.h"
#include "effect/linear_vxr_program.h"
#include "effect/local_slots.h"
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

// ---- per frame ----

void LinearVXR_Program::sectionSample() {
  // Sizes that do not fit the memory layout come only from sample rates the design does
  // not cover; the effect then stays silent rather than write outside its regions.
  if (!linear_vxr::sizesFitLayout(nfft, blk, dlen)) {
    spl0 = spl1 = 0;
    return;
  }
  const int32_t blockLength = int32_t(blk);
  const int32_t ringLength = int32_t(dlen);
  int32_t p = jsfx::toIntSaturated(pos);
  if (p < 0 || p >= blockLength) p = 0;
  int32_t dryWrite = jsfx::toIntSaturated(xw);
  if (dryWrite < 0 || dryWrite >= ringLength) dryWrite = 0;
  int32_t gainWrite = jsfx::toIntSaturated(gw);
  if (gainWrite < 0 || gainWrite >= ringLength) gainWrite = 0;
  const int32_t frame = jsfx::toIntSaturated(yofs) + 2 * p;  // element of this frame

  double* const m = ram;
  double* const band = m + int32_t(layout::kBandRegion);

  // 1. Silence: a frame is loud only when some channel reaches the silence level, so a
  // NaN in one channel does not hide the other.
  const double in0 = spl0, in1 = spl1;
  const bool loud = std::fabs(in0) >= sil_lvl || std::fabs(in1) >= sil_lvl;
  const double silentRun = loud ? 0.0 : sil_cnt + 1;
  sil_cnt = silentRun;
  const double releasing = silentRun >= sil_n ? 0.0 : 1.0;
  rel_on = releasing;

  // 2.-4. Input gain, the split's input window and the dry ring.
  const double gainIn = ing;
  const double xL = finiteOrZero(in0 * gainIn);
  const double xR = finiteOrZero(in1 * gainIn);
  double* const window = m + int32_t(layout::kInputWindow);
  window[frame] = xL;
  window[frame + 1] = xR;
  double* const dry = m + int32_t(layout::kDryRing);
  dry[2 * dryWrite] = xL;
  dry[2 * dryWrite + 1] = xR;
  const int32_t dryRead = dryWrite + 1 == ringLength ? 0 : dryWrite + 1;
  const double dlyL = dry[2 * dryRead];
  const double dlyR = dry[2 * dryRead + 1];
  xw = dryRead;

  // 5.-6. Detector split (low, above the low split, mid, top) and the smoothed mean square
  // of each band.
  const linear_vxr::DetectorSums sums = linear_vxr::runDetectors(filterBank(), xL, xR);
  const double a = arms;
  const double p0 = finiteOrZero(s0 + a * (sums.low / 2 - s0));
  const double p1 = finiteOrZero(s1 + a * (sums.mid / 2 - s1));
  const double p2 = finiteOrZero(s2 + a * (sums.top / 2 - s2));
  s0 = p0;
  s1 = p1;
  s2 = p2;

  // 7. Band levels in dB: a rise at once, a fall at the band's release rate, held while
  // the input is silent.
  const double* const fall = band + int32_t(layout::kReleaseRateOffset);
  const double power[3] = {p0, p1, p2};
  double* const levelVar[3] = {&e0, &e1, &e2};
  double level[3];
  for (int b = 0; b < 3; ++b) {
    const double v = db10 * std::log(power[b] + tiny);
    const double falling = *levelVar[b] - releasing * fall[b];
    level[b] = finiteOrZero(v > falling ? v : falling);
    *levelVar[b] = level[b];
  }

  // 8.-9. Gains into the rings and, sdly frames later, out of them.
  double* const lanes = m + int32_t(layout::kGainRings);
  const double* const delay = band + int32_t(layout::kGainDelayOffset);
  const double* const curve = band + int32_t(layout::kMakeupNowOffset);
  const double boost = max_boost;
  double ringDb[3];
  double gain[3];
  for (int b = 0; b < 3; ++b) {
    // The gain computer (bandGainFromTable on the curves in force), inlined.
    const double below = curve[11 + b] - level[b], above = level[b] - curve[14 + b];
    const double lift = (below > 0 ? below : 0) * curve[17 + b];
    const double up = lift < boost ? lift : boost;
    const double down = (above > 0 ? above : 0) * curve[20 + b];
    double* const lane = lanes + b * layout::kGainLaneLength;
    lane[gainWrite] = finiteOrZero(up - down + curve[b]);
    int32_t read = gainWrite - jsfx::toIntSaturated(delay[b]);
    if (read < 0) read += ringLength;
    if (read < 0 || read >= ringLength) read = gainWrite;
    ringDb[b] = lane[read];
    gain[b] = std::exp(ln10_20 * ringDb[b]) * curve[3 + b];
  }
  gw = gainWrite + 1 == ringLength ? 0 : gainWrite + 1;

  // 10.-12. The split outputs, solo/mute and the band sum.
  const double* const low = m + int32_t(layout::kLowResult) + frame;
  const double* const high = m + int32_t(layout::kHighResult) + frame;
  const double l1L = low[0], l1R = low[1], l2L = high[0], l2R = high[1];
  const double smooth = sm_a;
  sm0 = finiteOrZero(sm0 + (smt0 - sm0) * smooth);
  sm1 = finiteOrZero(sm1 + (smt1 - sm1) * smooth);
  sm2 = finiteOrZero(sm2 + (smt2 - sm2) * smooth);
  const double g0_ = sm0 * gain[0], g1_ = sm1 * gain[1], g2_ = sm2 * gain[2];
  double oL = (l2L - l1L) * g1_ + l1L * g0_ + (dlyL - l2L) * g2_;
  double oR = (l2R - l1R) * g1_ + l1R * g0_ + (dlyR - l2R) * g2_;

  // 13. Loudness matching.
  if (truth(auto_gain)) loudnessSample(dlyL, dlyR, &oL, &oR, ringDb);

  // 14.-16. Mix, output gain and the on/off crossfade, both against the delayed dry input
  // without the input gain.
  double mix = finiteOrZero(mix_g + (mix_t - mix_g) * mix_a);
  if (std::fabs(mix_t - mix) < 1e-6) mix = mix_t;
  mix_g = mix;
  double on = finiteOrZero(on_g + (on_t - on_g) * mix_a);
  if (std::fabs(on_t - on) < 1e-6) on = on_t;
  on_g = on;
  const double gainOut = outg;
  double wL, wR;
  if (mix == 1) {
    wL = oL * gainOut;
    wR = oR * gainOut;
  } else {
    wL = (dlyL / gainIn * (1 - mix) + mix * oL) * gainOut;
    wR = (dlyR / gainIn * (1 - mix) + mix * oR) * gainOut;
  }
  if (on == 1) {
    spl0 = finiteOrZero(wL);
    spl1 = finiteOrZero(wR);
  } else {
    spl0 = finiteOrZero(dlyL / gainIn * (1 - on) + on * wL);
    spl1 = finiteOrZero(dlyR / gainIn * (1 - on) + on * wR);
  }

  // 17. The next frame; a full block runs the convolution.
  if (p + 1 >= blockLength) {
    if (userLocals[linear_vxr::slot::kPartitioned] != 0)
      partitionedConvolveBlock();
    else
      fftConvolveBlock();
    pos = 0;
  } else {
    pos = p + 1;
  }
}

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

// ---- per block ----

void LinearVXR_Program::sectionBlock() {
  unpackFilterStates();
  applySliders();
  checkLoudnessSettings();
  redesignSplitIfChanged();
}
