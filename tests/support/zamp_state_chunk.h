#pragma once
// ZAMP's "JSFXVST3" state chunks as a host stores them, for the tests and test hosts that load
// them into the bundle.

#include <iterator>
#include <string>
#include <vector>

#include "tests/support/state_chunk.h"

namespace testing_support {

// A chunk with the 31 sliders at their defaults and a state of the current form holding the
// named user presets in slots 0, 1, ... (the first current), each with a Depth of its own.
constexpr double kDefaultSliders[31] = {30, 30, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0,
                                        0,  50, 50, 1, 2, 88.3, 2500, 0, 0, 0, 0, 0, 0, 100, 1};

inline std::vector<char> chunkWithUserPresets(const std::vector<std::string>& names) {
    std::vector<char> blob;
    for (float v : {-7342.f, 0.f, 2.f, 1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f})
        putFloat(blob, v);
    putFloat(blob, static_cast<float>(names.size()));
    for (size_t k = 0; k < names.size(); ++k) {
        putFloat(blob, static_cast<float>(2 + k));
        putFloat(blob, 1.f);
        for (size_t n = 0; n < 31; ++n)
            putFloat(blob, static_cast<float>(n == 0 ? 40 + k : kDefaultSliders[n]));
    }
    putFloat(blob, -7343.f);
    putFloat(blob, static_cast<float>(names.size()));
    for (size_t k = 0; k < names.size(); ++k) {
        putFloat(blob, static_cast<float>(k));
        for (size_t i = 0; i < 64; ++i)
            putFloat(blob, i < names[k].size() ? static_cast<float>(names[k][i]) : 0.f);
    }
    return stateChunk(
        std::vector<double>(std::begin(kDefaultSliders), std::end(kDefaultSliders)), blob);
}

}  // namespace testing_support
