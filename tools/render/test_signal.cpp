// Built-in test signal.
#include "test_signal.h"

#include <cmath>

namespace render {

Audio makeTestSignal(double rate, double seconds) {
    Audio audio;
    audio.channels = 2;
    audio.rate = rate;
    // The frame count is truncated, so a fraction of a frame is dropped.
    const size_t frames = static_cast<size_t>(seconds * rate);
    audio.samples.assign(frames * 2, 0.0);
    const double twoPi = 2.0 * M_PI;
    // part is at least 1, so the division below is defined for very short signals; leftover frames
    // past four parts land in the click branch.
    const size_t part = frames / 4 > 0 ? frames / 4 : 1;
    const double partSeconds = part / rate;
    // The weights 1, 0.6 and 0.3 sum to 1.9, so dividing keeps the sum's peak at most 1.
    auto tones = [&](double t, double phase) {
        return (std::sin(twoPi * 80 * t + phase) + 0.6 * std::sin(twoPi * 1000 * t + phase) +
                0.3 * std::sin(twoPi * 6000 * t + phase)) / 1.9;
    };
    for (size_t f = 0; f < frames; ++f) {
        const double t = f / rate;
        const size_t section = f / part;
        const double local = (f % part) / rate;
        double left = 0, right = 0;
        if (section == 0) {  // quiet tones, -36 dBFS
            left = 0.0158 * tones(t, 0);
            right = 0.0158 * tones(t, 0.5);
        } else if (section == 1) {  // loud tones, -6 dBFS
            left = 0.5 * tones(t, 0);
            right = 0.5 * tones(t, 0.5);
        } else if (section == 2) {  // exponential sweep 20 Hz .. 20 kHz at -12 dBFS
            // k is chosen so that 20 times exp(k*local) reaches 20000 at the part's end; the phase
            // is that frequency integrated over time.
            const double k = std::log(1000.0) / partSeconds;
            const double phase = twoPi * 20 * (std::exp(k * local) - 1) / k;
            left = 0.25 * std::sin(phase);
            right = 0.25 * std::sin(phase + 0.25);
        } else {  // clicks every 125 ms decaying over 20 ms
            // local restarts at each part, so clicks fall every 0.125 s from the part's start.
            const double sinceClick = std::fmod(local, 0.125);
            const double env = std::exp(-sinceClick / 0.02);
            left = 0.7 * env * std::sin(twoPi * 180 * sinceClick);
            right = 0.6 * env * std::sin(twoPi * 220 * sinceClick);
        }
        audio.samples[2 * f] = left;
        audio.samples[2 * f + 1] = right;
    }
    return audio;
}

}  // namespace render
