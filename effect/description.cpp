// The effect's description record and slider table: what the runtime and the shell learn
// about the compressor without running it.

#include <cmath>

#include "effect/linear_vxr_program.h"

namespace linear_vxr {

// The tab-separated value names that every on/off switch slider shares; value 0 is the first name.
static constexpr const char* kOffOn = "Off\tOn";

// number, variable, default, minimum, maximum, step, shape, list names, label, flag
const jsfx::SliderInfo kSliders[kSliderCount] = {
    {1, "", 30, 0, 100, 0.1, "", nullptr, "Depth (%)", 1},
    {2, "", 30, 0, 100, 0.1, "", nullptr, "Time (%)", 1},
    {3, "", 0, -24, 24, 0.1, "", nullptr, "In Gain (dB)", 1},
    {4, "", 0, -24, 24, 0.1, "", nullptr, "Out Gain (dB)", 1},
    {5, "", 0, 0, 1, 1, "", "Off - New\tOn - Old", "Clean XOV", 1},
    {6, "", 0, -48, 0, 0.1, "", nullptr, "Thresh L (dB)", 1},
    {7, "", 0, -48, 0, 0.1, "", nullptr, "Thresh M (dB)", 1},
    {8, "", 0, -48, 0, 0.1, "", nullptr, "Thresh H (dB)", 1},
    {9, "", 0, -12, 12, 0.1, "", nullptr, "Gain L (dB)", 1},
    {10, "", 0, -12, 12, 0.1, "", nullptr, "Gain M (dB)", 1},
    {11, "", 0, -12, 12, 0.1, "", nullptr, "Gain H (dB)", 1},
    {12, "", 0, 0, 1, 1, "", kOffOn, "Bypass Upward L", 1},
    {13, "", 0, 0, 1, 1, "", kOffOn, "Bypass Upward M", 1},
    {14, "", 0, 0, 1, 1, "", kOffOn, "Bypass Upward H", 1},
    {15, "", 0, 0, 1, 1, "", kOffOn, "Bypass Downward L", 1},
    {16, "", 0, 0, 1, 1, "", kOffOn, "Bypass Downward M", 1},
    {17, "", 0, 0, 1, 1, "", kOffOn, "Bypass Downward H", 1},
    {18, "", 50, 0, 100, 0.1, "", nullptr, "Upward Strength (%)", 1},
    {19, "", 50, 0, 100, 0.1, "", nullptr, "Downward Strength (%)", 1},
    {20, "", 1, 0, 1, 1, "", kOffOn, "Auto Gain", 1},
    {21, "", 2, 0, 2, 1, "", "Graphite\tConsole\tInstrument", "Theme", 1},
    {22, "", 88.3, 60, 130, 0.1, "", nullptr, "Low Split (Hz)", 1},
    {23, "", 2500, 1600, 4000, 10, "", nullptr, "High Split (Hz)", 1},
    {24, "", 0, 0, 1, 1, "", kOffOn, "Solo L", 1},
    {25, "", 0, 0, 1, 1, "", kOffOn, "Solo M", 1},
    {26, "", 0, 0, 1, 1, "", kOffOn, "Solo H", 1},
    {27, "", 0, 0, 1, 1, "", kOffOn, "Mute L", 1},
    {28, "", 0, 0, 1, 1, "", kOffOn, "Mute M", 1},
    {29, "", 0, 0, 1, 1, "", kOffOn, "Mute H", 1},
    {30, "", 100, 0, 100, 0.1, "", nullptr, "Mix (%)", 1},
    {31, "", 1, 0, 1, 1, "", kOffOn, "On", 1},
};

// Declares two inputs and two outputs, a 496 × 380 graphics area drawn at 30 frames a second, and
// the slider table below.
const jsfx::EffectDescriptor kDescriptor = {
    "ZAMP - Linear VXR (by Halvik)",  // name
    2,                                // numInputs
    2,                                // numOutputs
    496,                              // gfxWidth
    380,                              // gfxHeight
    30,                               // fps
    kSliders,
    kSliderCount,
    1,               // keepVariables: state survives every @init
    "KEMB_NamedV1",  // gmemName
    0x800000,        // ramSize
    0,               // midiIn
    0,               // midiOut
};

// A single record: index -1, empty name, null data and length 0.
const jsfx::EmbeddedFile kEmbeddedFiles[1] = {{-1, "", nullptr, 0}};

// Slider numbers are 1-based: number n reads kSliders[n - 1], so slider 3 is In Gain with the
// range -24..24.
double clampSliderValue(int32_t number, double value) {
  // A number outside 1..kSliderCount has no table entry, and its value is returned unchanged.
  if (number < 1 || number > kSliderCount) return value;
  // The clamping itself follows the range that jsfx::clampToSliderRange reads from that slider's
  // entry.
  return jsfx::clampToSliderRange(kSliders[number - 1], value);
}

}  // namespace linear_vxr
