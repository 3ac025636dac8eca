// Peak and RMS levels of a piece of audio.
#pragma once
#include <vector>
#include "audio_file.h"

namespace render {

struct Levels {
    std::vector<double> peak, rms;  // per channel, linear
    double overallPeak = 0, overallRms = 0;
};

// Over frames [first, first + count) clipped to the audio; an empty range measures 0.
Levels measureLevels(const Audio& audio, size_t first = 0, size_t count = static_cast<size_t>(-1));
// Linear level in dBFS; silence reads -inf.
double toDb(double linear);

}  // namespace render
