#pragma once
// The frame loop of the signal path, written once over a small set of lane operations and
// included by one file per instruction set (signal_frames_sse2.cpp, signal_frames_avx2.cpp),
// each of which supplies the operations as a struct Isa. Everything here sits in an unnamed
// namespace so that each inclusion keeps its own copy, compiled for its own instruction set.
//
// The steps per frame are those of @sample: silence, input gain, the split's window and the
// dry ring, the detector split, band powers and levels, the gain computer, the gain rings, the
// band sum, loudness matching, mix, output gain and on/off. The three bands go side by side
// in the first three lanes of a quad; the left and right channels in a pair.
//
// The store guard runs on the input (so that a non-finite sample acts as zero), on every
// running value and on the output; the biquad states, which only finite input reaches, are
// checked once at the end of the run.

#include <cmath>
#include <cstdint>

#include "effect/filter_bank.h"
#include "effect/linear_vxr_program.h"
#include "effect/local_slots.h"
#include "effect/memory_layout.h"
#include "effect/signal_run.h"

namespace linear_vxr {
namespace {

template <class I>
inline typename I::Quad bandQuad(const double (&v)[4]) {
  return I::loadQuad(v);
}

// The gain computer of the three bands: upward gain below the upward knee (at most maxBoost),
// downward reduction above the downward knee, and the makeup.
template <class I>
struct CurveQuads {
  using Q = typename I::Quad;
  explicit CurveQuads(const BandCurves& c)
      : makeup(I::loadQuad(c.makeup)),
        upKnee(I::loadQuad(c.upKnee)),
        downKnee(I::loadQuad(c.downKnee)),
        upSlope(I::loadQuad(c.upSlope)),
        downSlope(I::loadQuad(c.downSlope)) {}
  Q makeup, upKnee, downKnee, upSlope, downSlope;
};

template <class I>
inline typename I::Quad bandGainDb(const CurveQuads<I>& c, typename I::Quad level,
                                   typename I::Quad maxBoost) {
  const typename I::Quad zero = I::splat(0);
  const auto up = I::min(I::mul(I::max(I::sub(c.upKnee, level), zero), c.upSlope), maxBoost);
  const auto down = I::mul(I::max(I::sub(level, c.downKnee), zero), c.downSlope);
  return I::add(I::sub(up, down), c.makeup);
}

// Transposed direct form II on four sections side by side; the new states stay in the group.
template <class I>
inline typename I::Quad biquad(BiquadGroup& g, typename I::Quad x) {
  using Q = typename I::Quad;
  const Q y = I::add(I::mul(I::loadQuad(g.b0), x), I::loadQuad(g.z1));
  const Q z1 = I::add(I::sub(I::mul(I::loadQuad(g.b1), x), I::mul(I::loadQuad(g.a1), y)),
                      I::loadQuad(g.z2));
  const Q z2 = I::sub(I::mul(I::loadQuad(g.b2), x), I::mul(I::loadQuad(g.a2), y));
  I::storeQuad(g.z1, z1);
  I::storeQuad(g.z2, z2);
  return y;
}

template <class I>
void runFrames(LinearVXR_Program& program, SignalRun& s) {
  using Q = typename I::Quad;
  using P = typename I::Pair;

  // Constants of the run.
  const P inGain = I::pairSplat(s.inGain), outGain = I::pairSplat(s.outGain);
  const P silenceLevel = I::pairSplat(s.silenceLevel);
  const Q powerSmoothing = I::splat(s.powerSmoothing), half = I::splat(0.5);
  const Q tiny = I::splat(s.tiny), powerToDb = I::splat(s.powerToDb);
  const Q dbToLog = I::splat(s.dbToLog), maxBoost = I::splat(s.maxBoost);
  const Q releaseRate = bandQuad<I>(s.releaseRate), bandGain = bandQuad<I>(s.bandGain);
  const CurveQuads<I> curves(s.curves);
  const Q soloMuteTarget = bandQuad<I>(s.soloMuteTarget);
  const Q soloMuteSmoothing = I::splat(s.soloMuteSmoothing);
  const double mixTarget = s.mixTarget, onTarget = s.onTarget, mixSmoothing = s.mixSmoothing;
  const int32_t ringLength = s.ringLength, blockLength = s.blockLength;
  double* const lane0 = s.lanes;
  double* const lane1 = s.lanes + layout::kGainLaneLength;
  double* const lane2 = s.lanes + 2 * layout::kGainLaneLength;
  BiquadGroup* const bank = s.bank;
  const bool partitioned = program.userLocals[slot::kPartitioned] != 0;

  // Running values.
  int32_t pos = s.pos, dryWrite = s.dryWrite, gainWrite = s.gainWrite;
  int32_t frame = s.windowStart + 2 * pos;
  double silentRun = s.silentRun, releasing = s.releasing, mix = s.mix, on = s.on;
  Q power = bandQuad<I>(s.power), level = bandQuad<I>(s.level);
  Q soloMute = bandQuad<I>(s.soloMute);
  P agInOut = I::pairOf(s.agIn, s.agOut);
  Q agPower = bandQuad<I>(s.agPower), agLevel = bandQuad<I>(s.agLevel);
  double agCount = s.agCount, agApplied = s.agApplied, agFrames = s.agFrames;
  double agTarget = s.agTarget;
  const double agMin = s.agMin, agMax = s.agMax;
  P out = I::pairOf(s.lastL, s.lastR);
  const auto saveLoudness = [&] {
    s.agIn = I::low(agInOut);
    s.agOut = I::high(agInOut);
    s.agCount = agCount;
    I::storeQuad(s.agPower, agPower);
    I::storeQuad(s.agLevel, agLevel);
    s.agApplied = agApplied;
  };

  for (int32_t i = 0; i < s.frames; ++i) {
    // Silence: a frame is loud when some channel reaches the silence level.
    const P in = I::pairOf(s.inL[i] + s.offset, s.inR[i] + s.offset);
    silentRun = I::anyAtLeast(I::magnitude(in), silenceLevel) ? 0.0 : silentRun + 1;
    releasing = silentRun >= s.silenceFrames ? 0.0 : 1.0;

    // Input gain, the split's input window and the dry ring.
    const P x = I::guardPair(I::mul(in, inGain));
    I::storePair(s.window + frame, x);
    I::storePair(s.dry + 2 * dryWrite, x);
    const int32_t dryRead = dryWrite + 1 == ringLength ? 0 : dryWrite + 1;
    const P dly = I::loadPair(s.dry + 2 * dryRead);
    dryWrite = dryRead;

    // Detector split: lo_l lo_r hi_l hi_r, then mi_l mi_r to_l to_r from hi.
    const Q loHi = biquad<I>(bank[kStage2], biquad<I>(bank[kStage1], I::twice(x)));
    const Q miTo = biquad<I>(bank[kStage4], biquad<I>(bank[kStage3], I::upperTwice(loHi)));
    const Q sums = I::bandSums(I::mul(loHi, loHi), I::mul(miTo, miTo));
    power = I::guard(I::add(power, I::mul(powerSmoothing, I::sub(I::mul(sums, half), power))));

    // Band levels in dB: a rise at once, a fall at the release rate, held in silence.
    const Q db = I::mul(powerToDb, I::log(I::withLane3(I::add(power, tiny), 1.0)));
    const Q falling = I::sub(level, I::mul(I::splat(releasing), releaseRate));
    level = I::guard(I::max(db, falling));

    // The gain computer into the rings, and the gains that meet this frame's audio.
    const Q gainDb = I::guard(bandGainDb(curves, level, maxBoost));
    lane0[gainWrite] = I::template lane<0>(gainDb);
    lane1[gainWrite] = I::template lane<1>(gainDb);
    lane2[gainWrite] = I::template lane<2>(gainDb);
    int32_t read0 = gainWrite - s.gainDelay[0], read1 = gainWrite - s.gainDelay[1];
    int32_t read2 = gainWrite - s.gainDelay[2];
    if (read0 < 0) read0 += ringLength;
    if (read1 < 0) read1 += ringLength;
    if (read2 < 0) read2 += ringLength;
    const double ring0 = lane0[read0], ring1 = lane1[read1], ring2 = lane2[read2];
    gainWrite = gainWrite + 1 == ringLength ? 0 : gainWrite + 1;
    // Before the loudness estimate has a frame, its gain follows the mean band gain: that
    // exponential rides in the fourth lane.
    const bool guess = s.autoGain && !s.hold && !(std::fabs(agFrames) >= 1e-5);
    const double guessExponent = guess ? -(ring0 + ring1 + ring2) / 3 * s.dbToLog : 0.0;
    const Q ringDb = I::quadOf(ring0, ring1, ring2, 0.0);
    const Q exponentials = I::exp(I::withLane3(I::mul(dbToLog, ringDb), guessExponent), guess);
    const Q gain = I::mul(exponentials, bandGain);

    // Solo/mute and the band sum: low = low split, mid = high split - low split,
    // high = delayed input - high split.
    soloMute = I::guard(
        I::add(soloMute, I::mul(I::sub(soloMuteTarget, soloMute), soloMuteSmoothing)));
    const Q g = I::mul(soloMute, gain);
    const P l1 = I::loadPair(s.lowResult + frame), l2 = I::loadPair(s.highResult + frame);
    P o = I::add(I::add(I::mul(I::sub(l2, l1), I::template lanePair<1>(g)),
                        I::mul(l1, I::template lanePair<0>(g))),
                 I::mul(I::sub(dly, l2), I::template lanePair<2>(g)));

    // Loudness matching: K-weighted input and output power per frame of the estimate.
    if (s.autoGain) {
      const Q weighted = biquad<I>(bank[kWeight2],
                                   biquad<I>(bank[kWeight1], I::join(I::div(dly, inGain), o)));
      const Q squares = I::mul(weighted, weighted);
      agInOut = I::guardPair(I::add(I::add(agInOut, I::evenLanes(squares)), I::oddLanes(squares)));
      agCount = agCount + 1;
      agPower = I::guard(I::add(agPower, power));
      agLevel = I::guard(I::add(agLevel, I::mul(power, level)));
      if (agCount >= s.agFrameLength) {
        saveLoudness();
        program.completeLoudnessFrame(s);
        agInOut = I::pairOf(s.agIn, s.agOut);
        agCount = s.agCount;
        agPower = bandQuad<I>(s.agPower);
        agLevel = bandQuad<I>(s.agLevel);
        agApplied = s.agApplied;
        agFrames = s.agFrames;
        agTarget = s.agTarget;
      }
      // Every step keeps the applied gain within the target's bound, so wherever a solo or a
      // mute holds it, it is held within the bound.
      if (std::fabs(agFrames) >= 1e-5) {
        agApplied = clampTo(agApplied + (agTarget - agApplied) * s.agSmoothing, agMin, agMax);
      } else if (!s.hold) {
        // The frame just completed may have dropped the estimate: then it is worked out here.
        // The mean band gain knows nothing of the input's loudness: held to the bound, a deep
        // cut is not made up beyond what the estimate itself could give.
        const double estimate = clampTo(guess ? I::template lane<3>(exponentials)
                                              : std::exp(-(ring0 + ring1 + ring2) / 3 * s.dbToLog),
                                        agMin, agMax);
        agApplied = clampTo(std::fabs(s.agGlide) >= 1e-5
                                ? agApplied + (estimate - agApplied) * s.agGlide
                                : estimate,
                            agMin, agMax);
      }
      o = I::mul(o, I::pairSplat(agApplied));
    }

    // Mix and On glide to their targets and snap there within 1e-6; settled, they stay.
    if (!(mix == mixTarget && on == onTarget)) {
      double m = I::guardOne(mix + (mixTarget - mix) * mixSmoothing);
      if (std::fabs(mixTarget - m) < 1e-6) m = mixTarget;
      mix = m;
      double n = I::guardOne(on + (onTarget - on) * mixSmoothing);
      if (std::fabs(onTarget - n) < 1e-6) n = onTarget;
      on = n;
    }
    // The dry part of both crossfades is the delayed input without the input gain.
    P w = mix == 1 ? I::mul(o, outGain)
                   : I::mul(I::add(I::mul(I::div(dly, inGain), I::pairSplat(1 - mix)),
                                   I::mul(I::pairSplat(mix), o)),
                            outGain);
    out = on == 1 ? I::guardPair(w)
                  : I::guardPair(I::add(I::mul(I::div(dly, inGain), I::pairSplat(1 - on)),
                                        I::mul(I::pairSplat(on), w)));
    s.outL[i] = I::low(out);
    s.outR[i] = I::high(out);

    // The next frame; a full block runs the convolution, with the kernels of the split
    // settings in force.
    frame += 2;
    if (++pos >= blockLength) {
      program.designPendingKernels();
      if (partitioned)
        program.partitionedConvolveBlock();
      else
        program.fftConvolveBlock();
      pos = 0;
      frame = s.windowStart;
    }
  }

  // The biquad states met only finite input; overflow is what the check catches.
  for (int group = 0; group < kGroups; ++group) {
    I::storeQuad(bank[group].z1, I::guard(I::loadQuad(bank[group].z1)));
    I::storeQuad(bank[group].z2, I::guard(I::loadQuad(bank[group].z2)));
  }

  s.pos = pos;
  s.dryWrite = dryWrite;
  s.gainWrite = gainWrite;
  s.silentRun = silentRun;
  s.releasing = releasing;
  s.mix = mix;
  s.on = on;
  I::storeQuad(s.power, power);
  I::storeQuad(s.level, level);
  I::storeQuad(s.soloMute, soloMute);
  saveLoudness();
  s.lastL = I::low(out);
  s.lastR = I::high(out);
}

template <class I>
void logLanes(const double* in, double* out) {
  I::storeQuad(out, I::log(I::loadQuad(in)));
}

template <class I>
void expLanes(const double* in, double* out) {
  I::storeQuad(out, I::exp(I::loadQuad(in), true));
}

template <class I>
void tenToTheLanes(const double* in, double* out) {
  I::storeQuad(out, I::tenToThe(I::loadQuad(in)));
}

template <class I>
void cosLanes(const double* in, double* out) {
  I::storeQuad(out, I::cos(I::loadQuad(in)));
}

// Taps centre + j = the window there times exp(-beta j^2) for j = 0 .. centre, through the
// store guard, mirrored about the centre and divided by their sum (taken tap after tap).
template <class I>
void gaussianTaps(double beta, int32_t centre, const double* window, double* taps) {
  using Q = typename I::Quad;
  const int32_t count = 2 * centre + 1;
  const Q minusBeta = I::splat(-beta), four = I::splat(4);
  // Whole quads: up to three values beyond the last tap are written, and cleared below.
  Q j = I::quadOf(0, 1, 2, 3);
  for (int32_t k = 0; k <= centre; k += 4, j = I::add(j, four)) {
    const Q g = I::exp(I::mul(I::mul(minusBeta, j), j), true);
    I::storeQuad(taps + centre + k, I::guard(I::mul(I::loadQuad(window + centre + k), g)));
  }
  for (int32_t k = 1; k <= centre; ++k) taps[centre - k] = taps[centre + k];
  double sum = 0;
  for (int32_t k = 0; k < count; ++k) sum += taps[k];
  const Q total = I::splat(sum);
  for (int32_t k = 0; k < count; k += 4)
    I::storeQuad(taps + k, I::guard(I::div(I::loadQuad(taps + k), total)));
  for (int32_t k = count; k < count + 3; ++k) taps[k] = 0;
}

template <class I>
void predictLoudness(LoudnessPrediction& job) {
  using Q = typename I::Quad;
  using P = typename I::Pair;
  constexpr int kRows = 100;
  // Per row and band: go / 10, then 10^(go / 10); (gn - go) / 10, then its power of ten.
  alignas(32) double oldPower[3 * kRows + 4], change[3 * kRows + 4];
  const int32_t rows = job.rows < kRows ? job.rows : kRows;
  const CurveQuads<I> before(job.before), after(job.after);
  const Q maxBoost = I::splat(job.maxBoost), shift = I::splat(job.levelShift), ten = I::splat(10);
  for (int32_t k = 0; k < rows; ++k) {
    // Lanes: the row's three levels and, unused, its first power; each row's fourth lane is
    // overwritten by the next row's first.
    const Q level = I::loadQuad(job.history + 6 * k);
    const Q old = bandGainDb(before, level, maxBoost);
    const Q now = bandGainDb(after, I::add(level, shift), maxBoost);
    I::storeQuad(oldPower + 3 * k, I::div(old, ten));
    I::storeQuad(change + 3 * k, I::div(I::sub(now, old), ten));
  }
  const int32_t count = 3 * rows;
  for (int32_t i = count; i < count + 4; ++i) oldPower[i] = change[i] = 0;
  for (int32_t i = 0; i < count; i += 4) {
    I::storeQuad(oldPower + i, I::tenToThe(I::loadQuad(oldPower + i)));
    I::storeQuad(change + i, I::tenToThe(I::loadQuad(change + i)));
  }
  P sums = I::pairOf(0, 0);  // num, den
  for (int32_t k = 0, i = 0; k < rows; ++k) {
    const double* const row = job.history + 6 * k;
    for (int b = 0; b < 3; ++b, ++i) {
      const double share = job.weight[b] * row[3 + b] * oldPower[i] * job.oldGain[b] * job.oldGain[b];
      const double term = change[i] * share * job.scale[b] * job.scale[b];
      sums = I::guardPair(I::add(sums, I::pairOf(term, share)));
    }
  }
  job.num = I::low(sums);
  job.den = I::high(sums);
}

}  // namespace
}  // namespace linear_vxr
