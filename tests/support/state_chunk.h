#pragma once
// "JSFXVST3" state chunks as a host stores them, built byte by byte for the tests that load
// them into a bundle: the slider values, the effect's serialized state, bypass off.

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

inline void put32(std::vector<char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void putFloat(std::vector<char>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  put32(out, bits);
}

// Sliders 1, 2, ... at the given values, then the serialized state (32-bit floats).
inline std::vector<char> stateChunk(const std::vector<double>& sliders,
                                    const std::vector<char>& serialized) {
  std::vector<char> out = {'J', 'S', 'F', 'X', 'V', 'S', 'T', '3'};
  put32(out, 1);
  put32(out, static_cast<uint32_t>(sliders.size()));
  for (size_t i = 0; i < sliders.size(); ++i) {
    put32(out, static_cast<uint32_t>(i + 1));
    uint64_t bits;
    std::memcpy(&bits, &sliders[i], 8);
    put32(out, static_cast<uint32_t>(bits));
    put32(out, static_cast<uint32_t>(bits >> 32));
  }
  put32(out, static_cast<uint32_t>(serialized.size()));
  out.insert(out.end(), serialized.begin(), serialized.end());
  put32(out, 0);
  return out;
}

}  // namespace testing_support
