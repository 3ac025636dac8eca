// Core built-ins: memory, sliders, time, numbers, and handle 0 of the file built-ins.

#include "jsfx/builtins/core.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>

#include "jsfx/builtins/files.h"
#include "jsfx/program.h"
#include "jsfx/spin_lock.h"
#include "sys/memory.h"

namespace jsfx {

double* __memtop(Program* p, double* result) {
  *result = p->ramSize;
  return result;
}

double* memcpy(Program* p, double* dest, double* src, double* length) {
  int64_t d = toOffset(*dest), s = toOffset(*src), n = toIndex(*length);
  const int64_t m = p->ramSize;
  if (s < 0) { n += s; d -= s; s = 0; }
  if (d < 0) { n += d; s -= d; d = 0; }
  if (s + n > m) n = m - s;
  if (d + n > m) n = m - d;
  if (s != d && n >= 1) std::memmove(p->ram + d, p->ram + s, size_t(n) * sizeof(double));
  return dest;
}

double* memset(Program* p, double* dest, double* value, double* length) {
  const int64_t d = toOffset(*dest);
  int64_t n = toIndex(*length);
  const int64_t m = p->ramSize;
  const int64_t start = d > 0 ? d : 0;
  if (d < 0) n += d;
  if (start >= m) return dest;
  if (start + n > m) n = m - start;
  if (n < 1) return dest;
  const double v = *value;
  std::fill(p->ram + start, p->ram + start + n, v);
  return dest;
}

double* freembuf(Program*, double* top) { return top; }

double* slider(Program* p, double* n) {
  const int32_t i = toIndex(*n);
  return (i >= 1 && i <= Program::kSliderCount) ? &p->sliderVariable(i) : &p->dummy;
}

double* spl(Program* p, double* n) {
  const int32_t i = toIndex(*n);
  return (i >= 0 && i < Program::kSampleCount) ? &p->sampleVariable(i) : &p->dummy;
}

// The word and bits that x stands for: its own slider's bit when x is a slider variable,
// otherwise |x| read as the bits of sliders 1..64.
static void sliderMaskOf(const Program* p, const double* x, int* word, uint64_t* bits) {
  const int32_t n = Program::sliderNumberOf(p, x);
  if (n > 0) {
    *word = (n - 1) / 64;
    *bits = uint64_t(1) << ((n - 1) % 64);
  } else {
    *word = 0;
    *bits = toUint64Saturated(std::fabs(*x) + 1e-4);
  }
}

double slider_automate(Program* p, int argc, double** argv) {
  if (argc < 1) return 0.0;
  int word;
  uint64_t bits;
  sliderMaskOf(p, argv[0], &word, &bits);
  p->automateMask[word].fetch_or(bits);
  p->changeMask[word].fetch_or(bits);
  return 0.0;
}

double sliderchange(Program* p, double* x) {
  if (toInt64Saturated(*x) == -1) {
    p->stateDirty.exchange(1);
    return 0.0;
  }
  int word;
  uint64_t bits;
  sliderMaskOf(p, x, &word, &bits);
  p->changeMask[word].fetch_or(bits);
  return 0.0;
}

double* time(Program*, double* result) {
  *result = double(std::time(nullptr));
  return result;
}

double* time_precise(Program* p, double* result) {
  *result = p->clock();
  return result;
}

double pow(double x, double y) { return std::pow(x, y); }

double invsqrt(double x) {
  const float f = static_cast<float>(x);
  // Unsigned arithmetic: for negative inputs the signed difference would overflow. The shift
  // keeps the sign bit as an arithmetic shift does, so every result matches the signed form.
  uint32_t i;
  std::memcpy(&i, &f, 4);
  i = 0x5f3759dfu - ((i >> 1) | (i & 0x80000000u));
  float yf;
  std::memcpy(&yf, &i, 4);
  const double y = yf;
  return (1.5 - x * 0.5 * y * y) * y;
}

namespace {
// The generator is shared by every program of the process; two audio threads may call it at
// once, so each draw holds a short spin lock (it never sleeps or allocates).
struct Mt19937 {
  uint32_t state[624];
  int index = 625;  // 625: not seeded yet
  SpinLock lock;

  void seed(uint32_t s) {
    state[0] = s;
    for (int i = 1; i < 624; ++i)
      state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + uint32_t(i);
    index = 624;
  }
  void regenerate() {
    for (int i = 0; i < 624; ++i) {
      const uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % 624] & 0x7fffffffu);
      state[i] = state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    index = 0;
  }
  uint32_t next() {
    std::lock_guard<SpinLock> guard(lock);
    if (index > 624) seed(0x4141f00du);
    if (index >= 624) regenerate();
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }
};
Mt19937& generator() {
  static Mt19937 g;
  return g;
}
}  // namespace

uint32_t mt19937Next() { return generator().next(); }

double rand(Program*, double x) {
  const double bound = std::fmax(1.0, std::floor(x));  // NaN gives 1
  const double r = double(mt19937Next()) * (0x1p-32 + 0x1p-64) * bound;
  // The product can round up to the bound itself; the result always stays below it.
  return r < bound ? r : std::nextafter(bound, 0.0);
}

double builtinZero0() { return 0.0; }
double builtinZero1() { return 0.0; }

void Program::clearMemory() { sys::zeroReserved(ram, size_t(ramSize) * sizeof(double)); }

// ---- handle 0: the serialization stream (audio files above 0: files.cpp) ----

static int32_t fileHandle(const double* h) { return toIndex(*h); }

double file_avail(Program* p, double* handle) {
  const int32_t h = fileHandle(handle);
  if (h > 0) return audioFileAvail(p, h);
  if (h < 0) return 0.0;
  const SerializeStream& s = p->serializeStream;
  if (s.data == nullptr) return 0.0;
  if (s.writing) return -1.0;
  return s.position < s.data->size() ? 1.0 : 0.0;
}

double file_var(Program* p, double* handle, double* variable) {
  const int32_t h = fileHandle(handle);
  if (h > 0) {
    double value;
    if (!readAudioValue(p, h, &value)) return 0.0;
    *variable = value;
    return 1.0;
  }
  if (h < 0) return 0.0;
  return p->serializeStream.transfer(variable) ? 1.0 : 0.0;
}

double file_mem(Program* p, double* handle, double* offsetArg, double* countArg) {
  const int32_t h = fileHandle(handle);
  const int64_t offset = toOffset(*offsetArg), count = toIndex(*countArg);
  if (h > 0) return audioFileMem(p, h, offset, count);
  if (h < 0) return 0.0;
  SerializeStream& s = p->serializeStream;
  if (offset < 0 || count <= 0 || s.data == nullptr) return 0.0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t index = offset + i;
    const bool inside = index < int64_t(p->ramSize);
    if (s.writing) {
      double v = inside ? p->ram[index] : 0.0;
      s.transfer(&v);
    } else {
      double v;
      if (!s.transfer(&v)) return double(i);
      if (inside) p->ram[index] = v;
    }
  }
  return double(count);
}

}  // namespace jsfx
