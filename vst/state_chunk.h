#pragma once
// The "JSFXVST3" state chunk: the one place the plug-in's saved state is encoded and decoded.
//
//   "JSFXVST3" | u32 version | u32 n | n x {i32 slider, f64 value} | u32 b | b bytes | i32 bypass
//
// All integers and doubles little-endian. The serialized state is the program's @serialize
// output, carried unchanged. The bypass word is optional on reading.

#include <cstdint>
#include <string>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace jsfx::vst3 {

struct SliderValue {
  int32_t number;
  double value;
};

constexpr char kStateMagic[8] = {'J', 'S', 'F', 'X', 'V', 'S', 'T', '3'};
constexpr uint32_t kStateVersion = 1;
constexpr uint32_t kMaxStatePairs = 4096;
constexpr uint32_t kMaxStateBytes = 0x4000000;

// Writes one chunk; false as soon as any write does not go through completely.
bool writeStateChunk(Steinberg::IBStream* stream, const std::vector<SliderValue>& sliders,
                     const std::string& serialized, bool bypass);

// Parses one chunk. On success appends the pairs to sliders, replaces serialized and, when
// bypass is given, sets it (a missing bypass word means off). On failure changes nothing.
// Never allocates more than the stream actually delivers, so a lying size field costs nothing.
bool readStateChunk(Steinberg::IBStream* stream, std::vector<SliderValue>& sliders,
                    std::string& serialized, bool* bypass);

}  // namespace jsfx::vst3
