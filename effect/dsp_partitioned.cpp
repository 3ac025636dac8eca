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

#include <emmintrin.h>

#include "effect/block_copy.h"
#include "effect/linear_vxr_program.h"
#include "effect/local_slots.h"
#include "effect/memory_layout.h"
#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_tables.h"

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
  if (userLocals[slot::kPartitioned] == 0) return;
  // The input ring and both kernels' partitions start as zeros; no partition holds taps yet.
  for (double region : {zb, h1s, h2s}) zeroDoubles(memAt(region), int32_t(partitions) * spectrum);
  for (int s : {slot::kLowFirst, slot::kHighFirst}) userLocals[s] = 0;
  for (int s : {slot::kLowLast, slot::kHighLast}) userLocals[s] = -1;
}

namespace {

// The first block of complex values of a partition's transform input: partition p's taps,
// scaled, as the real parts, and partition q's (or zeros, for q < 0) as the imaginary parts.
void placeTaps(double* h, const double* taps, int32_t tapCount, int32_t firstTap, int32_t p,
               int32_t q, int32_t block, double scale) {
  zeroDoubles(h, 2 * block);
  for (int32_t part = 0; part < 2; ++part) {
    const int32_t partition = part == 0 ? p : q;
    if (partition < 0) continue;
    // Values i of the partition hold tap partition * block + i - firstTap where it exists.
    const int32_t start = partition * block - firstTap;
    const int32_t from = std::max(0, -start), to = std::min(block, tapCount - start);
    for (int32_t i = from; i < to; ++i) h[2 * i + part] = taps[start + i] * scale;
  }
}

// Two real sequences a and b went in as a + i b; their transforms come out of the one
// transform z by symmetry: A(k) = (Z(k) + conj Z(-k)) / 2, B(k) = (Z(k) - conj Z(-k)) / 2i,
// bin by bin in the transform's own order (perm: the position of each bin).
void separateRealPair(double* za, double* b, const int32_t* perm, int32_t points) {
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d flipImaginary = _mm_set_pd(-0.0, 0.0);
  for (int32_t k = 0; k <= points / 2; ++k) {
    const int32_t pk = 2 * perm[k], pm = 2 * perm[k == 0 ? 0 : points - k];
    const __m128d z = _mm_loadu_pd(za + pk), m = _mm_loadu_pd(za + pm);
    const __m128d sum = _mm_mul_pd(_mm_add_pd(z, m), half);         // (sr, si)
    const __m128d difference = _mm_mul_pd(_mm_sub_pd(z, m), half);  // (dr, di)
    const __m128d ak = _mm_shuffle_pd(sum, difference, 2);          // (sr, di)
    const __m128d bm = _mm_shuffle_pd(sum, difference, 1);          // (si, dr)
    _mm_storeu_pd(za + pk, ak);
    _mm_storeu_pd(za + pm, _mm_xor_pd(ak, flipImaginary));  // (sr, -di)
    _mm_storeu_pd(b + pk, _mm_xor_pd(bm, flipImaginary));   // (si, -dr)
    _mm_storeu_pd(b + pm, bm);
  }
}

}  // namespace

// Partitions first .. last hold the kernel's taps; the others are zero (those that held taps
// of the last design are cleared again). The taps are real, so two partitions share one
// transform.
void LinearVXR_Program::kernelToPartitions(double dest, double n, int firstSlot, int lastSlot) {
  const int32_t block = int32_t(blk);
  const int32_t points = 2 * block;
  const int32_t spectrum = 4 * block;
  const int32_t partitions = int32_t(userLocals[slot::kPartitionCount]);
  const int32_t firstTap = jsfx::toIntSaturated(half - n);  // element of tap 0
  const int32_t tapCount = linear_vxr::loopCount(2 * n + 1);
  const int32_t first = firstTap / block;
  const int32_t last = std::min((firstTap + tapCount - 1) / block, partitions - 1);
  const double scale = 1 / (2 * blk);  // undoes the unnormalised transform pair
  const double* taps = memAt(kt);
  const int32_t* perm = jsfx::fftPermuteTable(points);
  double* const base = memAt(dest);
  const int32_t oldFirst = int32_t(userLocals[firstSlot]), oldLast = int32_t(userLocals[lastSlot]);
  for (int32_t p = std::max(oldFirst, 0); p <= oldLast && p < partitions; ++p)
    if (p < first || p > last) zeroDoubles(base + p * spectrum, spectrum);
  for (int32_t p = first; p <= last;) {
    double* const h = base + p * spectrum;
    const bool pair = p + 1 <= last && perm != nullptr;
    placeTaps(h, taps, tapCount, firstTap, p, pair ? p + 1 : -1, block, scale);
    zeroDoubles(h + points, points);  // the second half of the window: zeros
    jsfx::fftComplex(h, points, false);
    if (pair) separateRealPair(h, h + spectrum, perm, points);
    p += pair ? 2 : 1;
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
