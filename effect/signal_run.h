#pragma once
// The compressor's @sample over a run of stereo frames. LinearVXR_Program::runSamples checks
// the sizes and positions once per run and gathers what the frames need into a SignalRun; a
// frame loop then runs every frame and leaves the running values in it to be stored back.
//
// The frame loop is built once per instruction set (a VectorPath): a baseline (SSE2) loop with
// the C library's log and exp, and an AVX2/FMA loop with four-lane log and exp and fused
// multiply-adds, chosen at run time where the processor has AVX2 and FMA. Both follow the
// same steps in the same order; the AVX2 loop rounds differently (within a few ulp per step).

#include <cstdint>

class LinearVXR_Program;

namespace linear_vxr {

struct BiquadGroup;

// A gain computer's curves per band (low, mid, high, an unused fourth lane).
struct BandCurves {
  double makeup[4], upKnee[4], downKnee[4], upSlope[4], downSlope[4];
};

// The loudness re-estimate over the history: for every row k and band b, with go the gain in
// dB under the old curves at the row's level and gn the one under the new curves at the level
// shifted by levelShift, the row's share of the old output power
//   share = weight[b] x power x 10^(go / 10) x oldGain[b]^2
// and the sums den of the shares and num of 10^((gn - go) / 10) x share x scale[b]^2, each
// sum through the store guard after every term, rows in order and bands in order.
struct LoudnessPrediction {
  const double* history;  // rows of 6: three levels, three powers
  int32_t rows;           // at most 100
  BandCurves before, after;
  double levelShift, maxBoost;
  double weight[3], oldGain[3], scale[3];
  double num, den;  // out
};

struct SignalRun {
  // The chunk: frames of input (plus the offset) in, the output out.
  const double* inL;
  const double* inR;
  double* outL;
  double* outR;
  int32_t frames;
  double offset;

  // Sizes and positions, checked: 0 <= pos < blockLength, 0 <= dryWrite, gainWrite <
  // ringLength, 0 <= gainDelay[b] < ringLength; frame = windowStart + 2 pos.
  int32_t blockLength, ringLength, pos, dryWrite, gainWrite, windowStart;
  int32_t gainDelay[3];
  double* window;  // the split's input window (xh)
  double* dry;     // the dry ring, L and R interleaved
  double* lanes;   // the three gain rings, kGainLaneLength apart
  const double* lowResult;
  const double* highResult;
  BiquadGroup* bank;

  // Values that stay the same through the run. Per-band values: low, mid, high, then an
  // unused fourth lane.
  double inGain, outGain, silenceLevel, silenceFrames, powerSmoothing, powerToDb, tiny,
      dbToLog, maxBoost, soloMuteSmoothing, mixSmoothing, mixTarget, onTarget;
  double releaseRate[4], bandGain[4], soloMuteTarget[4];
  BandCurves curves;
  bool autoGain, hold;
  double agSmoothing, agFrameLength;
  double agMin, agMax;  // the bound of the applied gain, as of the target

  // Running values, carried from frame to frame.
  double silentRun, releasing, power[4], level[4], soloMute[4], mix, on;
  double agIn, agOut, agCount, agPower[4], agLevel[4], agApplied, agFrames, agTarget, agGlide;
  double lastL, lastR;
};

// What the effect builds once per instruction set: the frame loop and the lane math that the
// design code shares with it.
struct VectorPath {
  const char* name;
  // Runs run.frames frames. For a full FFT block it calls the program's block step, and for a
  // finished loudness frame LinearVXR_Program::completeLoudnessFrame(run).
  void (*runFrames)(LinearVXR_Program& program, SignalRun& run);
  // log and exp of four values at a time (the loop's own).
  void (*log)(const double* in, double* out);
  void (*exp)(const double* in, double* out);
  // 10 to the power of four values at a time, and their cosines.
  void (*tenToThe)(const double* in, double* out);
  void (*cos)(const double* in, double* out);
  void (*predictLoudness)(LoudnessPrediction& job);
  // The windowed Gaussian kernel of the low split, normalised (2 centre + 1 taps; the three
  // values after them are left at 0, and up to three values past the window are read).
  void (*gaussianTaps)(double beta, int32_t centre, const double* window, double* taps);
};

extern const VectorPath kVectorPathSse2;
// Only where jsfx::fftCpuHasAvx2() is true.
extern const VectorPath kVectorPathAvx2;

// AVX2/FMA where the processor has it, else SSE2; chosen once per process.
const VectorPath& chosenVectorPath();

// The curves out of a 23-value curve table laid out like the one from mk_now
// (memory_layout.h), whose values lie one after another.
void readBandCurves(const double* table, BandCurves* curves);

}  // namespace linear_vxr
