#pragma once
// SliderParam: how one slider of the effect maps to a VST3 parameter. Plain values are what
// the program sees; normalized values are the host's 0..1. The processor and the controller
// each build their own table with buildSliderParams and convert with the same rules.
//
// The records are read-only once built; every conversion is a pure function of the record.

#include <cstdint>
#include <string>
#include <vector>

#include "jsfx/descriptor.h"

namespace jsfx::vst3 {

// Parameter ids besides the sliders (which use their slider number 1..256).
constexpr uint32_t kBypassParamId = 1000;
constexpr uint32_t kEditStateParamId = 1001;
// The "Edit state" value is a snapshot key divided by this.
constexpr double kEditStateSteps = 65535.0;

struct SliderParam {
  const SliderInfo* info = nullptr;
  bool isLog = false;
  int32_t stepCount = 0;  // steps the host sees, 0 for a continuous slider
  std::vector<std::string> enumNames;

  explicit SliderParam(const SliderInfo& slider);

  double plainToNormalized(double plain) const;
  double normalizedToPlain(double normalized) const;
  // Whether a slider holding `plain` already holds what the host's normalized value becomes:
  // that value after the slider's own rounding, within max(max - min, 1) x 1e-9. The
  // processor leaves such a slider alone, and the controller never sends such a value back.
  bool holdsHostValue(double plain, double normalized) const;
  // Locale-independent display text: a list name, or the value with decimals for its step.
  std::string formatValue(double plain) const;
  // A list name (ASCII case ignored) or a leading number, clamped into the range.
  bool parseValue(const char* text, double& plain) const;
};

std::vector<SliderParam> buildSliderParams(const EffectDescriptor& descriptor);
// The table of the bundle's effect (pluginDefinition().descriptor()).
std::vector<SliderParam> buildSliderParams();

// Splits a label "Title (units)" at its last parenthesis group.
void parseSliderDescription(const std::string& label, std::string& title, std::string& units);
// The parameter title of a slider: the parsed title, or "Slider <number>" when that is empty.
std::string sliderTitle(const SliderParam& param, std::string* units);

}  // namespace jsfx::vst3
