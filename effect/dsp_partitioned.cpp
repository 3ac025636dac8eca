// The linear-phase split as a uniformly partitioned convolution. The kernels are cut into
// partitions of blk taps; every block the newest two blocks of input are transformed once
// (2 x blk points) into a ring of input spectra, and each kernel's output block is the
// inverse transform of the sum of partition spectra times the matching older input spectra.
// It computes the same linear convolution, with the same delay, as the overlap-save of the
// whole window with nfft points, at a fraction of the transform work; rates whose block is
// not a power of two keep the whole-window form.
//
// Memory: the input spectrum ring in the work region (zb), the kernels' partition spectra in
// h1s and h2s, each kernel's sum in the first 4 x blk elements of y1 and y2 (below yofs).

#include <algorithm>
#include <cmath>

#include "effect/block_copy.h"
#include "effect/linear_vxr_program.h"
#include "effect/local_slots.h"
#include "effect/memory_layout.h"
#include "jsfx/builtins/fft.h"

namespace layout = linear_vxr::layout;
namespace slot = linear_vxr::slot;
using linear_vxr::copyDoubles;
using linear_vxr::zeroDoubles;

namespace {

constexpr int32_t kRegionLength = 65536;
constexpr int32_t kMaxTransform = 32768;

}  // namespace

void LinearVXR_Program::choosePartitionedSplit() {
  const int32_t block = jsfx::toIntSaturated(blk);
  const int32_t spectrum = 4 * block;  // doubles of one 2 x blk point spectrum
  const double partitions = std::ceil((2 * half + 1) / blk);
  const bool powerOfTwo = block >= 8 && (block & (block - 1)) == 0;
  const bool fits = 2 * block <= kMaxTransform && partitions >= 1 &&
                    partitions * spectrum <= kRegionLength && spectrum <= yofs;
  userLocals[slot::kPartitioned] = powerOfTwo && fits ? 1 : 0;
  userLocals[slot::kPartitionCount] = powerOfTwo && fits ? partitions : 0;
  userLocals[slot::kRingPosition] = 0;
  if (userLocals[slot::kPartitioned] != 0) zeroDoubles(memAt(zb), int32_t(partitions) * spectrum);
}

void LinearVXR_Program::kernelToPartitions(double dest, double n, int firstSlot, int lastSlot) {
  const int32_t block = int32_t(blk);
  const int32_t spectrum = 4 * block;
  const int32_t partitions = int32_t(userLocals[slot::kPartitionCount]);
  const int32_t firstTap = jsfx::toIntSaturated(half - n);  // element of tap 0
  const int32_t tapCount = linear_vxr::loopCount(2 * n + 1);
  const int32_t first = firstTap / block;
  const int32_t last = std::min((firstTap + tapCount - 1) / block, partitions - 1);
  const double scale = 1 / (2 * blk);  // undoes the unnormalised transform pair
  const double* taps = memAt(kt);
  double* const base = memAt(dest);
  for (int32_t p = 0; p < partitions; ++p) {
    double* const h = base + p * spectrum;
    zeroDoubles(h, spectrum);
    if (p < first || p > last) continue;
    for (int32_t i = 0; i < block; ++i) {
      const int32_t k = p * block + i - firstTap;
      if (k >= 0 && k < tapCount) h[2 * i] = taps[k] * scale;
    }
    jsfx::fftComplex(h, 2 * block, false);
  }
  userLocals[firstSlot] = first;
  userLocals[lastSlot] = last;
}

void LinearVXR_Program::partitionedConvolveBlock() {
  const int32_t block = int32_t(blk);
  const int32_t points = 2 * block;
  const int32_t spectrum = 4 * block;
  const int32_t partitions = int32_t(userLocals[slot::kPartitionCount]);
  int32_t ring = int32_t(userLocals[slot::kRingPosition]);
  if (ring < 0 || ring >= partitions) ring = 0;
  const int32_t newest = jsfx::toIntSaturated(yofs);  // element of the newest block in xh
  double* const m = ram;
  double* const window = m + int32_t(layout::kInputWindow);
  double* const spectra = m + int32_t(layout::kWork);

  // The last two blocks of input, transformed into the ring.
  double* const x = spectra + ring * spectrum;
  copyDoubles(x, window + newest - points, spectrum);
  jsfx::fftComplex(x, points, false);

  struct Kernel {
    int32_t spectra, result, first, last;
  };
  const Kernel kernels[2] = {
      {int32_t(layout::kLowSpectrum), int32_t(layout::kLowResult),
       int32_t(userLocals[slot::kLowFirst]), int32_t(userLocals[slot::kLowLast])},
      {int32_t(layout::kHighSpectrum), int32_t(layout::kHighResult),
       int32_t(userLocals[slot::kHighFirst]), int32_t(userLocals[slot::kHighLast])}};
  for (const Kernel& k : kernels) {
    double* const sum = m + k.result;
    const double* const h = m + k.spectra;
    if (k.first > k.last) zeroDoubles(sum, spectrum);
    for (int32_t p = k.first; p <= k.last; ++p) {
      int32_t older = ring - p;
      if (older < 0) older += partitions;
      const double* const input = spectra + older * spectrum;
      if (p == k.first)
        jsfx::complexMultiply(sum, input, h + p * spectrum, points);
      else
        jsfx::complexMultiplyAdd(sum, input, h + p * spectrum, points);
    }
    jsfx::fftComplex(sum, points, true);
    // The second half of the inverse is free of wrap-around: the next block's frames.
    copyDoubles(sum + newest, sum + points, points);
  }

  // Keep the newest block as the older half of the next transform.
  copyDoubles(window + newest - points, window + newest, points);
  userLocals[slot::kRingPosition] = ring + 1 == partitions ? 0 : ring + 1;
}
