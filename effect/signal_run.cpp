// @sample over a run of frames: the checks and the values gathered once per run, the choice of
// frame loop, and the running values stored back into the program's variables afterwards.

#include "effect/signal_run.h"

#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "effect/signal_sizes.h"
#include "jsfx/builtins/fft_kernels.h"
#include "jsfx/shared_value.h"

namespace layout = linear_vxr::layout;
using linear_vxr::SignalRun;
using linear_vxr::readBandCurves;

namespace linear_vxr {

const VectorPath& chosenVectorPath() {
  static const VectorPath* const chosen =
      jsfx::fftCpuHasAvx2() ? &kVectorPathAvx2 : &kVectorPathSse2;
  return *chosen;
}

}  // namespace linear_vxr

namespace {

// A position variable as an index below `length`; anything else starts again at 0.
int32_t positionIn(double value, int32_t length) {
  const int32_t i = jsfx::toIntSaturated(value);
  return i >= 0 && i < length ? i : 0;
}

void copyBands(double* to, const double* from) {
  for (int b = 0; b < 3; ++b) to[b] = from[b];
  to[3] = 0;
}

}  // namespace

namespace linear_vxr {

void readBandCurves(const double* table, BandCurves* curves) {
  copyBands(curves->makeup, table);
  copyBands(curves->upKnee, table + 11);
  copyBands(curves->downKnee, table + 14);
  copyBands(curves->upSlope, table + 17);
  copyBands(curves->downSlope, table + 20);
}

}  // namespace linear_vxr

void LinearVXR_Program::runSamples(const SampleRun& run) {
  if (run.inUsed != 2 || run.inputs != 2 || run.outUsed != 2) {
    jsfx::Program::runSamples(run);  // frame by frame through sectionSample
    return;
  }
  SignalRun s;
  s.inL = run.in[0];
  s.inR = run.in[1];
  s.outL = run.out[0];
  s.outR = run.out[1];
  s.frames = run.frames;
  s.offset = run.offset;
  runSignal(s);
}

// One frame: spl0 and spl1 in and out.
void LinearVXR_Program::sectionSample() {
  const double inL = spl0, inR = spl1;
  SignalRun s;
  s.inL = &inL;
  s.inR = &inR;
  s.outL = &spl0;
  s.outR = &spl1;
  s.frames = 1;
  s.offset = 0;
  runSignal(s);
}

void LinearVXR_Program::runSignal(SignalRun& s) {
  if (s.frames <= 0) return;
  // Sizes that do not fit the memory layout come only from sample rates the design does
  // not cover; the effect then stays silent rather than write outside its regions. The
  // window's newest block sits where @init put it, or nowhere.
  if (!(linear_vxr::sizesFitLayout(nfft, blk, dlen) && dlen >= 1 && yofs == 2 * (nfft - blk))) {
    for (int32_t i = 0; i < s.frames; ++i) s.outL[i] = s.outR[i] = 0;
    spl0 = spl1 = 0;
    return;
  }
  const double* const band = ram + int32_t(layout::kBandRegion);
  s.blockLength = int32_t(blk);
  s.ringLength = int32_t(dlen);
  s.pos = positionIn(pos, s.blockLength);
  s.dryWrite = positionIn(xw, s.ringLength);
  s.gainWrite = positionIn(gw, s.ringLength);
  s.windowStart = jsfx::toIntSaturated(yofs);
  // A gain distance outside the ring (never designed so) reads the newest gain.
  for (int b = 0; b < 3; ++b)
    s.gainDelay[b] = positionIn(band[int32_t(layout::kGainDelayOffset) + b], s.ringLength);
  s.window = ram + int32_t(layout::kInputWindow);
  s.dry = ram + int32_t(layout::kDryRing);
  s.lanes = ram + int32_t(layout::kGainRings);
  s.lowResult = ram + int32_t(layout::kLowResult);
  s.highResult = ram + int32_t(layout::kHighResult);
  s.bank = filterBank();

  s.inGain = ing;
  s.outGain = outg;
  s.silenceLevel = sil_lvl;
  s.silenceFrames = sil_n;
  s.powerSmoothing = arms;
  s.powerToDb = db10;
  s.tiny = tiny;
  s.dbToLog = ln10_20;
  s.maxBoost = max_boost;
  s.soloMuteSmoothing = sm_a;
  s.mixSmoothing = mix_a;
  s.mixTarget = mix_t;
  s.onTarget = on_t;
  const double* const curves = band + int32_t(layout::kMakeupNowOffset);
  copyBands(s.releaseRate, band + int32_t(layout::kReleaseRateOffset));
  copyBands(s.bandGain, curves + 3);
  readBandCurves(curves, &s.curves);
  const double soloMuteTargets[3] = {smt0, smt1, smt2};
  copyBands(s.soloMuteTarget, soloMuteTargets);
  s.autoGain = linear_vxr::truth(auto_gain);
  s.hold = linear_vxr::truth(ag_hold);
  s.agSmoothing = ag_smooth;
  s.agFrameLength = ag_frame;
  s.agMin = ag_min;
  s.agMax = ag_max;

  s.silentRun = sil_cnt;
  s.releasing = rel_on;
  const double power[3] = {s0, s1, s2}, level[3] = {e0, e1, e2}, soloMute[3] = {sm0, sm1, sm2};
  copyBands(s.power, power);
  copyBands(s.level, level);
  copyBands(s.soloMute, soloMute);
  s.mix = mix_g;
  s.on = on_g;
  loadLoudness(s);
  s.lastL = spl0;
  s.lastR = spl1;

  vectorPath->runFrames(*this, s);

  // The interface reads levels and gains meanwhile: every value goes back whole.
  jsfx::storeShared(pos, s.pos);
  jsfx::storeShared(xw, s.dryWrite);
  jsfx::storeShared(gw, s.gainWrite);
  jsfx::storeShared(sil_cnt, s.silentRun);
  jsfx::storeShared(rel_on, s.releasing);
  jsfx::storeShared(s0, s.power[0]);
  jsfx::storeShared(s1, s.power[1]);
  jsfx::storeShared(s2, s.power[2]);
  jsfx::storeShared(e0, s.level[0]);
  jsfx::storeShared(e1, s.level[1]);
  jsfx::storeShared(e2, s.level[2]);
  jsfx::storeShared(sm0, s.soloMute[0]);
  jsfx::storeShared(sm1, s.soloMute[1]);
  jsfx::storeShared(sm2, s.soloMute[2]);
  jsfx::storeShared(mix_g, s.mix);
  jsfx::storeShared(on_g, s.on);
  storeLoudness(s);
  jsfx::storeShared(spl0, s.lastL);
  jsfx::storeShared(spl1, s.lastR);
}

void LinearVXR_Program::loadLoudness(SignalRun& s) {
  s.agIn = ag_fi;
  s.agOut = ag_fo;
  s.agCount = ag_cnt;
  const double power[3] = {ag_s0, ag_s1, ag_s2}, level[3] = {ag_e0, ag_e1, ag_e2};
  copyBands(s.agPower, power);
  copyBands(s.agLevel, level);
  s.agApplied = ag_c;
  s.agFrames = ag_n;
  s.agTarget = ag_t;
  s.agGlide = ag_glide;
}

void LinearVXR_Program::storeLoudness(const SignalRun& s) {
  jsfx::storeShared(ag_fi, s.agIn);
  jsfx::storeShared(ag_fo, s.agOut);
  jsfx::storeShared(ag_cnt, s.agCount);
  jsfx::storeShared(ag_s0, s.agPower[0]);
  jsfx::storeShared(ag_s1, s.agPower[1]);
  jsfx::storeShared(ag_s2, s.agPower[2]);
  jsfx::storeShared(ag_e0, s.agLevel[0]);
  jsfx::storeShared(ag_e1, s.agLevel[1]);
  jsfx::storeShared(ag_e2, s.agLevel[2]);
  jsfx::storeShared(ag_c, s.agApplied);
}

void LinearVXR_Program::completeLoudnessFrame(SignalRun& s) {
  storeLoudness(s);
  completeLoudnessFrame();
  loadLoudness(s);
}
