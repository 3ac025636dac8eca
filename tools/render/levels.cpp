// Peak and RMS measurement.
#include "levels.h"

#include <algorithm>
#include <cmath>

namespace render {

Levels measureLevels(const Audio& audio, size_t first, size_t count) {
    Levels levels;
    const size_t channels = audio.channels > 0 ? audio.channels : 0;
    levels.peak.assign(channels, 0.0);
    levels.rms.assign(channels, 0.0);
    const size_t frames = audio.frames();
    const size_t begin = std::min(first, frames);
    // The remaining frames are compared with count instead of adding begin + count, so the default
    // count of SIZE_MAX cannot overflow. For example, with 100 frames, first 90 and count 20, the
    // test 20 >= 10 gives end 100.
    const size_t end = count >= frames - begin ? frames : begin + count;
    std::vector<double> sumSquares(channels, 0.0);
    for (size_t f = begin; f < end; ++f) {
        for (size_t c = 0; c < channels; ++c) {
            const double x = audio.samples[f * channels + c];
            levels.peak[c] = std::max(levels.peak[c], std::fabs(x));
            sumSquares[c] += x * x;
        }
    }
    double total = 0;
    for (size_t c = 0; c < channels; ++c) {
        // An empty range leaves every RMS at 0 instead of dividing by zero.
        levels.rms[c] = end > begin ? std::sqrt(sumSquares[c] / (end - begin)) : 0.0;
        levels.overallPeak = std::max(levels.overallPeak, levels.peak[c]);
        total += sumSquares[c];
    }
    // The overall RMS is taken over every sample of every channel together. It is not the mean of
    // the per-channel RMS values.
    if (end > begin && channels > 0) levels.overallRms = std::sqrt(total / ((end - begin) * channels));
    return levels;
}

// Zero or negative input gives -inf instead of a log error. For example, 0.5 gives about -6.02.
double toDb(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : -INFINITY; }

}  // namespace render
