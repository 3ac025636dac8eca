// Feeds arbitrary bytes to the preset file reader: the first byte picks how much room the
// caller offers, the rest is the file.
// fuzz-libs: jsfx

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "jsfx/builtins/preset_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t maximum = uint32_t(data[0]) * 4;
  // Exactly the room offered, so AddressSanitizer sees any value stored past the maximum.
  std::vector<double> room(maximum);
  jsfx::PresetMemorySource source(data + 1, size - 1);
  const uint32_t read = jsfx::readPresetValues(source, room.data(), maximum);
  const size_t valuesInData = size - 1 >= jsfx::kPresetHeaderBytes
                                  ? (size - 1 - jsfx::kPresetHeaderBytes) / 8
                                  : 0;
  if (read > maximum || read > valuesInData) std::abort();
  return 0;
}
