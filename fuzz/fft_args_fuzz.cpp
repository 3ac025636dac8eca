// fuzz-libs: jsfx
// Feeds arbitrary argument values to the FFT and convolution built-ins over a heap array with
// sanitizer red zones at both ends, so that any range check that lets a call reach outside the
// array shows as a crash. Each record is one call: a mode byte and three doubles.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "jsfx/builtins/fft.h"
#include "jsfx/program.h"

namespace {

// Just over two 65536-double blocks, so that block crossings and the array's end both occur.
constexpr uint32_t kRamDoubles = 2 * 65536 + 1000;

class BareProgram : public jsfx::Program {
 public:
  BareProgram() : Program(nullptr, 0, nullptr, 0, 0, 16) {}
  void onInit() override {}
  void onSlider() override {}
  void onBlock() override {}
  void onSample() override {}
  void onGfx() override {}
  void onSerialize() override {}
  void resetVariables() override {}
  void enumerateVariables(void (*)(const char*, double*, void*), void*) override {}
};

double readDouble(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<double> ram(kRamDoubles, 0.25);
  static BareProgram program;
  constexpr size_t kRecord = 1 + 3 * sizeof(double);
  for (size_t at = 0; at + kRecord <= size; at += kRecord) {
    const uint8_t mode = data[at] % 8;
    double a = readDouble(data + at + 1), b = readDouble(data + at + 9), c = readDouble(data + at + 17);
    if (mode < 6) {
      double* result = jsfx::fftDispatch(ram.data(), kRamDoubles, mode, &a, &b);
      if (result != &a) __builtin_trap();
    } else {
      // convolve_c on the same red-zoned array: the program borrows it for the call.
      double* own = program.ram;
      const uint32_t ownSize = program.ramSize;
      program.ram = ram.data();
      program.ramSize = kRamDoubles;
      double* result = jsfx::convolve_c(&program, &a, &b, &c);
      program.ram = own;
      program.ramSize = ownSize;
      if (result != &a) __builtin_trap();
    }
  }
  return 0;
}
