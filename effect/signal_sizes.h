#pragma once
// The signal path's sizes at a sample rate (FFT block, the kernels' centre, latency, transform
// length and delay lines) and whether they fit the memory layout. @init takes its sizes from
// here, @sample runs only sizes that fit, and the shell learns which rates the effect runs.

#include "effect/memory_layout.h"

namespace linear_vxr {

constexpr double kMaxFftSize = 32768;  // the largest transform; 2 x 32768 fills a region

struct SignalSizes {
  double rateMultiple;  // rate_mul: 1 up to 72 kHz, then one more per 48 kHz
  double block;         // blk: frames per FFT block
  double half;          // the kernels' common centre, 15 ms
  double latency;       // dlat = blk + half
  double fftSize;       // nfft: the smallest power of two holding 2 x half + blk
  double delayLength;   // dlen: the dry and gain delay lines, dlat + 1
};

SignalSizes signalSizesAt(double srate);

// The transform, the block and the delay lines fit their regions of the memory array.
inline bool sizesFitLayout(double fftSize, double block, double delayLength) {
  return fftSize <= kMaxFftSize && block >= 1 && block < fftSize &&
         delayLength <= layout::kGainLaneLength;
}

}  // namespace linear_vxr
