// Host text for parameter values: arbitrary UTF-16 units are converted to UTF-8 and parsed by
// each kind of slider. Checks that conversion never reads past the text, that a parsed value
// lies in the slider's range, and that UTF-8 -> UTF-16 -> UTF-8 is stable after one pass.
// fuzz-libs: vst_shell

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vst/plugin_definition.h"
#include "vst/sdk/utf.h"
#include "vst/slider_param.h"

namespace {

const jsfx::SliderInfo kSliders[] = {
    {1, "", 0, 0, 1, 1, "", "Off\tOn", "Mode", 0},
    {2, "", 0, -48, 0, 0.1, "", nullptr, "Gain (dB)", 0},
    {3, "", 100, 20, 20000, 10, "log", nullptr, "Freq (Hz)", 0},
    {4, "", 3, 3, 3, 0, "", nullptr, "Flat", 0},
};
const jsfx::EffectDescriptor kDescriptor = {"Fuzz", 2, 2, 0, 0, 30, kSliders, 4, 0, "", 0, 0, 0};

}  // namespace

// The shell library asks the bundle for its definition; this one describes the sliders above.
namespace jsfx::vst3 {
const PluginDefinition& pluginDefinition() {
  static const PluginDefinition d{Steinberg::FUID(), Steinberg::FUID(),
                                  [] () -> const EffectDescriptor& { return kDescriptor; },
                                  nullptr, "0", nullptr, nullptr};
  return d;
}
const PluginClassTexts& pluginClassTexts() {
  static const PluginClassTexts t{"", "", "", "", "", "", ""};
  return t;
}
}  // namespace jsfx::vst3

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that reading past the units shows as an overflow.
  const size_t units = size / 2;
  std::vector<char16_t> text(units);
  if (units) std::memcpy(text.data(), data, units * 2);
  const std::string utf8 = jsfx::vst3::utf16ToUtf8(text.data(), units);

  static const std::vector<jsfx::vst3::SliderParam> params =
      jsfx::vst3::buildSliderParams(kDescriptor);
  for (const jsfx::vst3::SliderParam& p : params) {
    double plain = 0.0;
    if (p.parseValue(utf8.c_str(), plain)) {
      if (!(plain >= p.info->minimum && plain <= p.info->maximum)) std::abort();
      const double normalized = p.plainToNormalized(plain);
      if (!(normalized >= 0.0 && normalized <= 1.0)) std::abort();
      (void)p.formatValue(p.normalizedToPlain(normalized));
    }
  }

  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string once = jsfx::vst3::utf16ToUtf8(jsfx::vst3::utf8ToUtf16(raw));
  if (jsfx::vst3::utf16ToUtf8(jsfx::vst3::utf8ToUtf16(once)) != once) std::abort();
  return 0;
}
