// Values the probe program publishes as pdc_delay and ext_tail_size, chosen by list sliders,
// with what the host must be told for each. The probe and the tests share this one table.
#pragma once
#include <cmath>
#include <cstdint>

namespace probe {

struct LatencyCase {
    double pdcDelay;
    uint32_t reported;
};
inline constexpr LatencyCase kLatencyCases[] = {
    {0, 0}, {2047.5, 2048}, {-3, 0}, {64, 64}, {NAN, 0}, {0.4, 0}, {2048, 2048}, {100000, 100000},
};
inline constexpr int kLatencyCaseCount = sizeof(kLatencyCases) / sizeof(kLatencyCases[0]);
inline constexpr int kLatency2048 = 6;  // index of the plain 2048 case

struct TailCase {
    double extTailSize;
    uint32_t reported;
};
inline constexpr TailCase kTailCases[] = {
    {0, 0}, {-1, 0xFFFFFFFFu}, {0.7, 0}, {1.4, 1}, {1.5, 2}, {1e12, 4294967294u}, {NAN, 0}, {1, 1},
};
inline constexpr int kTailCaseCount = sizeof(kTailCases) / sizeof(kTailCases[0]);

// What the two output channels carry, by the Mode slider.
enum Mode {
    kPass = 0,      // the input
    kMute = 1,      // silence
    kReport = 2,    // slider Value; blocks x 1000 + slider runs
    kCounters = 3,  // @init runs; slider runs
    kSetup = 4,     // srate; samplesblock
    kTransport = 5, // tempo; beat_position
    kModeCount = 6,
};

// The environment variable through which a test holds the probe's state loads open.
inline constexpr const char* kHoldFdVariable = "PROBE_HOLD_FD";

// Slider numbers.
enum Slider { kModeSlider = 1, kValueSlider = 2, kLatencySlider = 3, kTailSlider = 4, kNoInitSlider = 5 };

}  // namespace probe
