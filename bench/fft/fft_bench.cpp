// Speed of the FFT built-ins next to FFTW (planned with FFTW_MEASURE, in place) at the block
// sizes the effect runs (2048 and 4096 points) and up to 32768, so one run shows the ratios.
//
// Every transform works in place on the same buffer; the input is restored every
// kRefreshEvery iterations (outside the timing) so that the values never overflow.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>

#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_kernels.h"
#include "jsfx/builtins/fft_tables.h"

namespace {

constexpr int kRefreshEvery = 64;

// A 64-byte aligned buffer of doubles with a random copy to restore from.
class Buffer {
 public:
  explicit Buffer(size_t doubles) : size_(doubles) {
    data_ = static_cast<double*>(fftw_malloc(doubles * sizeof(double)));
    input_ = static_cast<double*>(fftw_malloc(doubles * sizeof(double)));
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (size_t i = 0; i < doubles; ++i) input_[i] = dist(gen);
    restore();
  }
  ~Buffer() {
    fftw_free(data_);
    fftw_free(input_);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  double* data() { return data_; }
  fftw_complex* complexData() { return reinterpret_cast<fftw_complex*>(data_); }
  void restore() { std::memcpy(data_, input_, size_ * sizeof(double)); }
  // Turns the values into unit-magnitude complex factors, so that multiplying by them again
  // and again neither grows nor shrinks towards denormals.
  void makeUnitPhases() {
    for (size_t i = 0; i + 1 < size_; i += 2) {
      const double angle = 3.0 * input_[i];
      input_[i] = std::cos(angle);
      input_[i + 1] = std::sin(angle);
    }
    restore();
  }

 private:
  size_t size_;
  double* data_;
  double* input_;
};

// Runs step once per iteration, restoring the input now and then outside the timing.
template <class Step>
void runInPlace(benchmark::State& state, Buffer& buffer, int64_t points, Step step) {
  int64_t count = 0;
  for (auto _ : state) {
    if (++count % kRefreshEvery == 0) {
      state.PauseTiming();
      buffer.restore();
      state.ResumeTiming();
    }
    step();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_fft(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer buffer(2 * size_t(n));
  double start = 0, size = n;
  runInPlace(state, buffer, n, [&] { jsfx::fftDispatch(buffer.data(), 2 * n, jsfx::kFftForward, &start, &size); });
}

void BM_fft_baseline_kernels(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  jsfx::fftInitTables();
  Buffer buffer(2 * size_t(n));
  runInPlace(state, buffer, n, [&] { jsfx::kFftSse2Kernels.forward(buffer.data(), n, jsfx::fftTwiddles()); });
}

void BM_fftw_complex(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer buffer(2 * size_t(n));
  fftw_plan plan = fftw_plan_dft_1d(n, buffer.complexData(), buffer.complexData(), FFTW_FORWARD, FFTW_MEASURE);
  buffer.restore();
  runInPlace(state, buffer, n, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
}

void BM_fft_real(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer buffer{size_t(n)};
  double start = 0, size = n;
  runInPlace(state, buffer, n,
             [&] { jsfx::fftDispatch(buffer.data(), n, jsfx::kFftRealForward, &start, &size); });
}

// FFTW's in-place real-to-complex transform needs two doubles beyond the n inputs.
void BM_fftw_real(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer buffer(size_t(n) + 2);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, buffer.data(), buffer.complexData(), FFTW_MEASURE);
  buffer.restore();
  runInPlace(state, buffer, n, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
}

void BM_convolve_c(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer a(2 * size_t(n)), b(2 * size_t(n));
  b.makeUnitPhases();
  runInPlace(state, a, n, [&] { jsfx::complexMultiplyInPlace(a.data(), b.data(), n); });
}

// The same product as a plain loop over FFTW's complex type, as a caller of FFTW would write it.
void BM_plain_complex_multiply(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer a(2 * size_t(n)), b(2 * size_t(n));
  b.makeUnitPhases();
  auto* x = reinterpret_cast<std::complex<double>*>(a.data());
  const auto* y = reinterpret_cast<const std::complex<double>*>(b.data());
  runInPlace(state, a, n, [&] {
    for (int32_t k = 0; k < n; ++k) x[k] *= y[k];
  });
}

// One block of the effect's linear-phase filter: transform, multiply by a spectrum, back.
void BM_fft_convolve_ifft(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer a(2 * size_t(n)), b(2 * size_t(n));
  b.makeUnitPhases();
  double start = 0, size = n;
  runInPlace(state, a, n, [&] {
    jsfx::fftDispatch(a.data(), 2 * n, jsfx::kFftForward, &start, &size);
    jsfx::complexMultiplyInPlace(a.data(), b.data(), n);
    jsfx::fftDispatch(a.data(), 2 * n, jsfx::kFftInverse, &start, &size);
  });
}

void BM_fftw_convolve(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Buffer a(2 * size_t(n)), b(2 * size_t(n));
  b.makeUnitPhases();
  fftw_plan forward = fftw_plan_dft_1d(n, a.complexData(), a.complexData(), FFTW_FORWARD, FFTW_MEASURE);
  fftw_plan backward = fftw_plan_dft_1d(n, a.complexData(), a.complexData(), FFTW_BACKWARD, FFTW_MEASURE);
  a.restore();
  auto* x = reinterpret_cast<std::complex<double>*>(a.data());
  const auto* y = reinterpret_cast<const std::complex<double>*>(b.data());
  runInPlace(state, a, n, [&] {
    fftw_execute(forward);
    for (int32_t k = 0; k < n; ++k) x[k] *= y[k];
    fftw_execute(backward);
  });
  fftw_destroy_plan(forward);
  fftw_destroy_plan(backward);
}

#define JSFX_FFT_SIZES RangeMultiplier(2)->Range(2048, 32768)
BENCHMARK(BM_fft)->JSFX_FFT_SIZES;
BENCHMARK(BM_fftw_complex)->JSFX_FFT_SIZES;
BENCHMARK(BM_fft_baseline_kernels)->JSFX_FFT_SIZES;
BENCHMARK(BM_fft_real)->JSFX_FFT_SIZES;
BENCHMARK(BM_fftw_real)->JSFX_FFT_SIZES;
BENCHMARK(BM_convolve_c)->JSFX_FFT_SIZES;
BENCHMARK(BM_plain_complex_multiply)->JSFX_FFT_SIZES;
BENCHMARK(BM_fft_convolve_ifft)->JSFX_FFT_SIZES;
BENCHMARK(BM_fftw_convolve)->JSFX_FFT_SIZES;

}  // namespace

BENCHMARK_MAIN();
