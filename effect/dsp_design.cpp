// Design of the linear-phase split kernels, the detector split and the biquad sections,
// the gain delays and the redesign that @block asks for when the split settings change.

#include <cmath>

#include "effect/block_copy.h"
#include "effect/linear_vxr_program.h"
#include "effect/local_slots.h"
#include "effect/memory_layout.h"
#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_tables.h"

using linear_vxr::clampTo;
using linear_vxr::finiteOrZero;
namespace layout = linear_vxr::layout;
namespace slot = linear_vxr::slot;

namespace {

constexpr double kLn2 = 0.6931471805599453;
constexpr double kPi = 3.141592653589793;

// A low- or high-pass section at the Nyquist frequency passes nothing, so a detector band
// would see silence; at low rates, where a split can reach it, the section sits a little below.
double belowNyquist(double f, double srate) { return std::fmin(f, 0.45 * srate); }

}  // namespace

// ---- linear-phase kernels ----

void LinearVXR_Program::designCrossover(double kind) { designKernels(kind, true, true); }

void LinearVXR_Program::designKernels(double kind, bool low, bool high) {
  const bool old = linear_vxr::truth(kind);
  const double shape = old ? 4 : 0;
  const bool partitioned = userLocals[slot::kPartitioned] != 0;
  if (low) {
    const double n = old ? half : std::floor(std::fmin(0.008 * 88.3 / f_low, 0.015) * srate + 0.5);
    designLinearPhaseLowpass(f_low, n, shape);
    if (partitioned)
      kernelToPartitions(h1s, n, slot::kLowFirst, slot::kLowLast);
    else
      kernelToSpectrum(h1s, n);
    userLocals[slot::kLowKernelPending] = 0;
  }
  if (high) {
    const double n = std::floor(srate * (old ? 0.002 : 0.001) + 0.5);
    designLinearPhaseLowpass(f_high, n, shape);
    if (partitioned)
      kernelToPartitions(h2s, n, slot::kHighFirst, slot::kHighLast);
    else
      kernelToSpectrum(h2s, n);
    userLocals[slot::kHighKernelPending] = 0;
  }
  split_mode = kind;
}

void LinearVXR_Program::designPendingKernels() {
  const bool low = userLocals[slot::kLowKernelPending] != 0;
  const bool high = userLocals[slot::kHighKernelPending] != 0;
  if (low || high) designKernels(split_mode, low, high);
}

// The Blackman window of a tap count, from the cache of windows by tap count (computed on
// first use). Windows of up to kMaxCachedTaps taps are kept; longer ones are computed into
// the scratch window each time.
const double* LinearVXR_Program::blackmanWindow(double taps) {
  const int32_t count = linear_vxr::loopCount(taps);
  const bool cacheable = count >= 1 && count <= layout::kMaxCachedTaps && count % 2 == 1;
  const int32_t half = count / 2;
  double* const window = cacheable ? memAt(layout::kWindowCache + double(half) * double(half))
                                   : memAt(layout::kScratchWindow);
  double* const ready = memAt(layout::kWindowCacheReady + half);
  if (cacheable && *ready == 1) return window;
  // An odd count is symmetric about its centre: the first half and the centre, four cosines
  // of each kind at a time, then the mirror image.
  const int32_t computed = count % 2 == 1 ? half + 1 : count;
  for (int32_t k = 0; k < computed; k += 4) {
    double once[4], twice[4];
    for (int32_t j = 0; j < 4; ++j) {
      const double u = double(k + j) / (taps - 1);
      once[j] = 2 * kPi * u;
      twice[j] = 4 * kPi * u;
    }
    vectorPath->cos(once, once);
    vectorPath->cos(twice, twice);
    for (int32_t j = 0; j < 4 && k + j < computed; ++j)
      window[k + j] = 0.42 - 0.5 * once[j] + 0.08 * twice[j];
  }
  for (int32_t k = computed; k < count; ++k) window[k] = window[count - 1 - k];
  if (cacheable) *ready = 1;
  return window;
}

// Frequency sampling: the magnitude at every bin of an M-point spectrum, inverse FFT to
// the zero-phase impulse response, Blackman window over 2n + 1 taps, normalised to unit
// gain at 0 Hz. A Gaussian magnitude whose transform is known in closed form skips the
// sampling and the transform (designGaussianDirectly).
void LinearVXR_Program::designLinearPhaseLowpass(double fc, double n, double shape) {
  if (shape == 0 && designGaussianDirectly(fc, n)) return;
  designBySampling(fc, n, shape);
}

namespace {

// The design transform's size for 2n + 1 taps: at least eight times the taps, at most 32768.
double designSize(double n) {
  return std::fmin(32768, std::pow(2, std::ceil(std::log(8 * (2 * n + 1)) / kLn2)));
}

// Windowed taps h(k - n) w(k) into taps, normalised to sum to 1.
void windowAndNormalise(double* taps, const double* window, int32_t tapCount) {
  double sum = 0;
  for (int32_t k = 0; k < tapCount; ++k) {
    taps[k] = finiteOrZero(window[k] * taps[k]);
    sum += taps[k];
  }
  for (int32_t k = 0; k < tapCount; ++k) taps[k] = finiteOrZero(taps[k] / sum);
}

}  // namespace

// The Gaussian magnitude exp(-(f / fc)^2 ln 2) sampled on M bins is, by Poisson's summation
// formula, the spectrum of the Gaussian exp(-beta j^2), beta = (pi fc / srate)^2 / ln 2, laid
// down every M taps (and scaled by a constant that the normalisation removes). So where the
// magnitude has died out (below e^-745) by half the rate, which the sampling then folds in
// as zero, and the neighbouring copies have died out at the kernel's ends, the inverse
// transform of the sampled magnitude is that Gaussian to the last bit: it is evaluated
// directly. This is the low split of the "NEW" kind at every rate; false leaves the design to
// the sampling.
bool LinearVXR_Program::designGaussianDirectly(double fc, double n) {
  const double m = designSize(n);
  const double halfRate = srate / 2 / fc;
  const double beta = (kPi * fc / srate) * (kPi * fc / srate) / kLn2;
  if (!(n >= 0 && halfRate * halfRate * kLn2 >= 745 && beta * (m - n) * (m - n) >= 745))
    return false;
  vectorPath->gaussianTaps(beta, linear_vxr::loopCount(n), blackmanWindow(2 * n + 1), memAt(kt));
  return true;
}

// The spectrum is real and even, so each magnitude is evaluated once for a bin pair and
// written straight into the transform's scrambled order (what fft_ipermute of the natural
// order gives).
void LinearVXR_Program::designBySampling(double fc, double n, double shape) {
  const double taps = 2 * n + 1;
  double m = designSize(n);
  const int32_t size = linear_vxr::loopCount(m);
  const int32_t* perm = jsfx::fftPermuteTable(size);
  if (perm == nullptr || !(n >= 0)) return;  // only at degenerate sample rates
  double* d = memAt(des);
  linear_vxr::zeroDoubles(d, 2 * size);
  const double binHz = srate / m;
  const bool gaussian = shape == 0;
  for (int32_t i = 0; i <= size / 2; ++i) {
    const double x = binHz * i / fc;
    double g;
    if (gaussian) {
      const double e = std::pow(x, 2) * kLn2;
      if (e > 800) break;  // exp(-e) is exactly 0 from here on, as are the higher bins
      g = std::exp(-e);
    } else {
      g = 1 / (std::pow(x, shape) + 1);
    }
    g = finiteOrZero(g);
    d[2 * perm[i]] = g;
    if (i > 0 && i < size / 2) d[2 * perm[size - i]] = g;
  }
  jsfx::ifft(this, &des, &m);

  const int32_t tapCount = linear_vxr::loopCount(taps);
  const int32_t centre = linear_vxr::loopCount(n);
  double* t = memAt(kt);
  for (int32_t k = 0; k < tapCount; ++k) t[k] = d[2 * ((k - centre + size) % size)];
  windowAndNormalise(t, blackmanWindow(taps), tapCount);
}

void LinearVXR_Program::kernelToSpectrum(double dest, double n) {
  const int32_t length = linear_vxr::loopCount(2 * nfft);
  double* d = memAt(dest);
  linear_vxr::zeroDoubles(d, length);
  const int32_t first = jsfx::toIntSaturated(half - n);  // centre tap on element half
  if (first < 0) return;
  const int32_t tapCount = linear_vxr::loopCount(2 * n + 1);
  const double* t = memAt(kt);
  for (int32_t k = 0; k < tapCount && 2 * (first + k) < length; ++k)
    d[2 * (first + k)] = t[k] * invn;
  jsfx::fft(this, &dest, &nfft);
}

// ---- biquad sections ----

namespace {

// The cookbook's terms that the low-pass and the high-pass of one frequency and Q share.
struct SectionTerms {
  double c, alpha, a0;
};

SectionTerms sectionTerms(double f, double q, double srate) {
  const double w0 = 2 * kPi * belowNyquist(f, srate) / srate;
  const double alpha = std::sin(w0) / (2 * q);
  return {std::cos(w0), alpha, 1 + alpha};
}

void setLowpass(linear_vxr::Biquad& o, const SectionTerms& t) {
  o.b0 = finiteOrZero((1 - t.c) / 2 / t.a0);
  o.b1 = finiteOrZero((1 - t.c) / t.a0);
  o.b2 = o.b0;
  o.a1 = finiteOrZero(-2 * t.c / t.a0);
  o.a2 = finiteOrZero((1 - t.alpha) / t.a0);
}

void setHighpass(linear_vxr::Biquad& o, const SectionTerms& t) {
  o.b0 = finiteOrZero((1 + t.c) / 2 / t.a0);
  o.b1 = finiteOrZero(-(1 + t.c) / t.a0);
  o.b2 = o.b0;
  o.a1 = finiteOrZero(-2 * t.c / t.a0);
  o.a2 = finiteOrZero((1 - t.alpha) / t.a0);
}

}  // namespace

void LinearVXR_Program::designDetectorSplit() { designDetectorSplit(true, true); }

// The sections at f_low (low-pass and high-pass, both channels) and those at f_high (mid
// low-pass and top high-pass); the first of each pair with Q q1, the second with q2. A
// redesign that moved only one split frequency sets only that frequency's sections.
void LinearVXR_Program::designDetectorSplit(bool low, bool high) {
  if (low) {
    const SectionTerms a = sectionTerms(f_low, q1, srate), b = sectionTerms(f_low, q2, srate);
    for (Biquad* o : {&lpa_l, &lpa_r}) setLowpass(*o, a);
    for (Biquad* o : {&lpb_l, &lpb_r}) setLowpass(*o, b);
    for (Biquad* o : {&hpa_l, &hpa_r}) setHighpass(*o, a);
    for (Biquad* o : {&hpb_l, &hpb_r}) setHighpass(*o, b);
  }
  if (high) {
    const SectionTerms a = sectionTerms(f_high, q1, srate), b = sectionTerms(f_high, q2, srate);
    for (Biquad* o : {&mla_l, &mla_r}) setLowpass(*o, a);
    for (Biquad* o : {&mlb_l, &mlb_r}) setLowpass(*o, b);
    for (Biquad* o : {&tha_l, &tha_r}) setHighpass(*o, a);
    for (Biquad* o : {&thb_l, &thb_r}) setHighpass(*o, b);
  }
}

void LinearVXR_Program::designLowpass(Biquad& o, double f, double q) {
  setLowpass(o, sectionTerms(f, q, srate));
}

void LinearVXR_Program::designHighpass(Biquad& o, double f, double q) {
  setHighpass(o, sectionTerms(f, q, srate));
}

void LinearVXR_Program::designHighShelf(Biquad& o, double f, double gainDb, double q) {
  const double a = finiteOrZero(std::pow(10, gainDb / 40));
  const double w0 = finiteOrZero(2 * kPi * f / srate);
  const double c = std::cos(w0);
  const double alpha = finiteOrZero(std::sin(w0) / (2 * q));
  const double s = finiteOrZero(2 * std::sqrt(std::fabs(a)) * alpha);
  const double a0 = (a + 1) - (a - 1) * c + s;
  o.b0 = finiteOrZero(a * ((a + 1) + (a - 1) * c + s) / a0);
  o.b1 = finiteOrZero(-2 * a * ((a - 1) + (a + 1) * c) / a0);
  o.b2 = finiteOrZero(a * ((a + 1) + (a - 1) * c - s) / a0);
  o.a1 = finiteOrZero(2 * ((a - 1) - (a + 1) * c) / a0);
  o.a2 = finiteOrZero(((a + 1) - (a - 1) * c - s) / a0);
}

double LinearVXR_Program::biquadProcess(Biquad& o, double x) {
  const double y = finiteOrZero(o.b0 * x + o.z1);
  o.z1 = finiteOrZero(o.b1 * x - o.a1 * y + o.z2);
  o.z2 = finiteOrZero(o.b2 * x - o.a2 * y);
  return y;
}

// ---- the four-lane groups ----

namespace {
using Object = linear_vxr::Biquad linear_vxr::Variables::*;
using V = linear_vxr::Variables;
// The filter object in each lane of each group, in group order (see filter_bank.h).
constexpr Object kGroupLanes[linear_vxr::kGroups][4] = {
    {&V::lpa_l, &V::lpa_r, &V::hpa_l, &V::hpa_r}, {&V::lpb_l, &V::lpb_r, &V::hpb_l, &V::hpb_r},
    {&V::mla_l, &V::mla_r, &V::tha_l, &V::tha_r}, {&V::mlb_l, &V::mlb_r, &V::thb_l, &V::thb_r},
    {&V::kis_l, &V::kis_r, &V::kos_l, &V::kos_r}, {&V::kih_l, &V::kih_r, &V::koh_l, &V::koh_r}};
}  // namespace

void LinearVXR_Program::packFilterBank() {
  linear_vxr::BiquadGroup* bank = filterBank();
  for (int g = 0; g < linear_vxr::kGroups; ++g) {
    for (int lane = 0; lane < 4; ++lane) {
      const Biquad& o = this->*kGroupLanes[g][lane];
      bank[g].b0[lane] = o.b0;
      bank[g].b1[lane] = o.b1;
      bank[g].b2[lane] = o.b2;
      bank[g].a1[lane] = o.a1;
      bank[g].a2[lane] = o.a2;
      bank[g].z1[lane] = o.z1;
      bank[g].z2[lane] = o.z2;
    }
  }
}

void LinearVXR_Program::unpackFilterStates() {
  const linear_vxr::BiquadGroup* bank = filterBank();
  for (int g = 0; g < linear_vxr::kGroups; ++g) {
    for (int lane = 0; lane < 4; ++lane) {
      Biquad& o = this->*kGroupLanes[g][lane];
      o.z1 = bank[g].z1[lane];
      o.z2 = bank[g].z2[lane];
    }
  }
}

// ---- gain delays and redesign ----

void LinearVXR_Program::updateGainDelays() {
  for (int b = 0; b < 3; ++b) {
    const double c = b == 0 ? 88.3 / f_low : 1;
    cell(scr + sdly + b) =
        std::fmax(0, dlat - std::floor(c * cell(scr + sc_d + b) * srate / 48000 + 0.5));
  }
}

// The kernels and the detector sections follow slider 5, 22 and 23. Only a kernel or a set of
// sections whose inputs changed is designed again; the result is the same as designing all.
// The sections and the gain delays act on the next frame and change here. The kernels act
// only through the next block step, which designs the pending ones from the settings then in
// force (designPendingKernels): however many @block runs move the split within one FFT block,
// the step convolves with the kernels of the last, as if each run had designed them, and the
// costly design runs at most once per block step.
void LinearVXR_Program::redesignSplitIfChanged() {
  const double wantLow = clampTo(jsfx::loadShared(slider22), 60, 130);
  const double wantHigh = clampTo(jsfx::loadShared(slider23), 1600, 4000);
  const bool kindChanged = !linear_vxr::nearlyEqual(want_split, split_mode);
  if (!kindChanged && linear_vxr::nearlyEqual(f_low, wantLow) &&
      linear_vxr::nearlyEqual(f_high, wantHigh))
    return;
  const bool lowMoved = f_low != wantLow, highMoved = f_high != wantHigh;
  f_low = wantLow;
  f_high = wantHigh;
  designDetectorSplit(lowMoved, highMoved);
  packFilterBank();
  updateGainDelays();
  if (kindChanged || lowMoved) userLocals[slot::kLowKernelPending] = 1;
  if (kindChanged || highMoved) userLocals[slot::kHighKernelPending] = 1;
  split_mode = want_split;
}
