#pragma once
// The static records through which a translated effect describes itself to the runtime and
// to the plug-in shell. The effect provides the data; the runtime and the shell only read it.

#include <cmath>
#include <cstdint>

namespace jsfx {

struct SliderInfo {
  int32_t number;          // 1..256
  const char* variable;    // "" binds slider n to the base's slider variable n
  double defaultValue;
  double minimum;
  double maximum;
  double step;
  const char* shape;       // text beginning with "log" asks for a logarithmic mapping
  const char* listNames;   // TAB-separated value names of a list slider, or null
  const char* label;       // title, with the unit in parentheses where there is one
  int32_t flag;            // read by nothing
};

// A slider value that came from outside (a saved state, a preset file, a shared bank) brought
// into the slider's range; a value that is not finite (NaN or an infinity) gives the default.
inline double clampToSliderRange(const SliderInfo& slider, double value) {
  if (!std::isfinite(value)) return slider.defaultValue;
  if (value < slider.minimum) return slider.minimum;
  if (value > slider.maximum) return slider.maximum;
  return value;
}

// The slider table entry of that number, or null.
inline const SliderInfo* findSlider(const SliderInfo* sliders, int32_t count, int32_t number) {
  for (int32_t i = 0; i < count; ++i)
    if (sliders[i].number == number) return &sliders[i];
  return nullptr;
}

struct EffectDescriptor {
  const char* name;
  int32_t numInputs;   // at most 64
  int32_t numOutputs;  // at most 64
  int32_t gfxWidth;
  int32_t gfxHeight;
  int32_t fps;
  const SliderInfo* sliders;
  int32_t sliderCount;
  uint8_t keepVariables;
  const char* gmemName;
  int32_t ramSize;
  uint8_t midiIn;
  uint8_t midiOut;
};

struct StringLiteral {
  const char* text;  // UTF-8, may hold zero bytes
  int32_t length;
};

// A file that an effect carries; a table of them ends with an entry whose number is -1.
struct EmbeddedFile {
  int32_t number;
  const char* name;
  const unsigned char* data;
  uint64_t size;
};

struct MidiEvent {
  int32_t offset;  // sample frame within the chunk
  uint8_t msg1;
  uint8_t msg2;
  uint8_t msg3;
  uint8_t bus;
};

}  // namespace jsfx
