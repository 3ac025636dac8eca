// SliderParam: step counts, list names, value conversions and texts of slider parameters.

#include "vst/slider_param.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "vst/plugin_definition.h"

namespace jsfx::vst3 {
namespace {

int32_t computeStepCount(const SliderInfo& s) {
  const double r = s.maximum - s.minimum;
  // A step below 1 (or NaN) and an empty or reversed range give 0 steps.
  if (!(s.step >= 1.0) || !(r > 0.0)) return 0;
  const double q = r / s.step;
  // The range must hold a whole number of steps, within 1e-6, and at most 100000 of them: 0..10 by
  // 1 gives 10, 0..10 by 3 gives 0.
  if (!(std::fabs(q - std::round(q)) < 1e-6) || !(q <= 100000.0)) return 0;
  return static_cast<int32_t>(std::round(q));
}

std::vector<std::string> splitNames(const char* text) {
  std::vector<std::string> names;
  if (text == nullptr) return names;
  const char* start = text;
  for (const char* p = text;; ++p) {
    // Names split at tabs, and two tabs in a row give an empty name: "Off\tOn" gives Off and On.
    if (*p == '\t' || *p == 0) {
      names.emplace_back(start, p);
      if (*p == 0) break;
      start = p + 1;
    }
  }
  return names;
}

double clampInto(double v, double lo, double hi) {
  v = v > lo ? v : lo;  // NaN takes lo
  return v < hi ? v : hi;
}

bool equalsIgnoringAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Equal only when both texts end together; only A-Z are folded.
  return a[i] == 0 && i == b.size();
}

// A leading number as strtod reads one in the C locale: blanks, an optional sign, digits.
bool readLeadingNumber(const char* text, double& value) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  // from_chars takes neither a leading + nor a second sign, so the sign is read here and a second
  // one fails.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '+' || *p == '-') return false;
  const char* end = p + std::strlen(p);
  double v = 0.0;
  const auto result = std::from_chars(p, end, v, std::chars_format::general);
  // Text after the number is ignored: "12 dB" reads 12.
  if (result.ec == std::errc::invalid_argument || result.ptr == p) return false;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small: strtod answers infinity or zero; a negative exponent is tiny.
    bool tiny = false;
    // from_chars leaves v unset when out of range, so the exponent's sign decides: "1e-400" gives
    // 0, "1e400" infinity.
    for (const char* q = p; q + 1 < result.ptr; ++q)
      if ((*q == 'e' || *q == 'E') && q[1] == '-') tiny = true;
    v = tiny ? 0.0 : HUGE_VAL;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

SliderParam::SliderParam(const SliderInfo& slider)
    : info(&slider),
      isLog(slider.shape != nullptr && std::strncmp(slider.shape, "log", 3) == 0 &&
            slider.minimum > 0.0 && slider.minimum < slider.maximum),
      stepCount(computeStepCount(slider)),
      enumNames(splitNames(slider.listNames)) {}

double SliderParam::plainToNormalized(double x) const {
  const double lo = info->minimum, hi = info->maximum;
  if (!(lo < hi)) return 0.0;
  // Log: 632.46 between 20 and 20000 gives ln(31.62)/ln(1000) = 0.5; values below lo count as lo.
  // Linear: 5 between 0 and 10 gives 0.5.
  const double v = isLog ? std::log(std::fmax(x, lo) / lo) / std::log(hi / lo) : (x - lo) / (hi - lo);
  return clampInto(v, 0.0, 1.0);
}

double SliderParam::normalizedToPlain(double normalized) const {
  const double lo = info->minimum, hi = info->maximum, s = info->step;
  if (!(lo < hi)) return lo;
  const double v = clampInto(normalized, 0.0, 1.0);
  if (stepCount > 0 && !isLog) {
    const double n = stepCount;
    // 0..10 with 10 steps: 0.34 gives round(3.4) = 3, so 3.
    return lo + std::round(n * v) * (hi - lo) / n;
  }
  double c = isLog ? lo * std::pow(hi / lo, v) : lo + (hi - lo) * v;
  if (stepCount > 0) {
    // A stepped logarithmic slider: the log curve both ways, then the nearest step from the
    // minimum, so plain -> normalized -> plain gives the same step back.
    c = lo + std::round((c - lo) / s) * s;
  } else if (s > 0.0) {
    // When the step is 1/k, dividing by k gives the nearest double: step 0.1 turns 0.3000000004
    // into 3/10 = 0.3, where 3 * 0.1 would give 0.30000000000000004.
    const double k = std::round(1.0 / s);
    if (k >= 1.0 && std::fabs(k * s - 1.0) < 1e-9)
      c = std::round(c * k) / k;
    else
      c = std::round(c / s) * s;
  }
  c = c + 0.0;  // no negative zero
  return clampInto(c, lo, hi);
}

bool SliderParam::holdsHostValue(double plain, double normalized) const {
  // The tolerance scales with the range and never falls below 1e-9: 0..10 allows 1e-8.
  const double threshold = std::fmax(info->maximum - info->minimum, 1.0) * 1e-9;
  return std::fabs(normalizedToPlain(normalized) - plain) <= threshold;  // a NaN never holds
}

std::string SliderParam::formatValue(double x) const {
  if (!enumNames.empty()) {
    const double offset = x - info->minimum;
    // A name is shown only within half a unit of a listed entry: minimum 0 with Off and On shows
    // On for 1.2 but a number for 1.6.
    if (offset > -0.5 && offset < static_cast<double>(enumNames.size()) - 0.5)
      return enumNames[static_cast<size_t>(std::lround(offset))];
  }
  const double s = info->step;
  int decimals = 0;
  if (s > 0.0 && s < 1.0) {
    // Decimals follow the step: 0.01 gives 2 and 0.25 gives 1, capped at 4; a step of 1 or more
    // gives none, and a zero, negative or NaN step gives 2.
    decimals = static_cast<int>(std::ceil(-std::log10(s) - 1e-9));
    if (decimals > 4) decimals = 4;
  } else if (!(s > 0.0)) {
    decimals = 2;
  }
  char buffer[64];
  std::to_chars_result r{buffer, std::errc()};
  if (std::isfinite(x)) {
    r = std::to_chars(buffer, buffer + sizeof(buffer), x, std::chars_format::fixed, decimals);
  }
  if (!std::isfinite(x) || r.ec != std::errc()) {
    // Values that do not fit the buffer (or are not numbers) print in the general form.
    r = std::to_chars(buffer, buffer + sizeof(buffer), x);
  }
  return std::string(buffer, r.ptr);
}

bool SliderParam::parseValue(const char* text, double& plain) const {
  if (text == nullptr) return false;
  // Names match before numbers, ignoring ASCII case, and give minimum plus the name's index
  // without clamping.
  for (size_t i = 0; i < enumNames.size(); ++i) {
    if (equalsIgnoringAsciiCase(text, enumNames[i])) {
      plain = info->minimum + static_cast<double>(i);
      return true;
    }
  }
  double v = 0.0;
  if (!readLeadingNumber(text, v)) return false;
  // Numbers clamp into the range; NaN takes the minimum.
  plain = clampInto(v, info->minimum, info->maximum);
  return true;
}

std::vector<SliderParam> buildSliderParams(const EffectDescriptor& descriptor) {
  std::vector<SliderParam> table;
  if (descriptor.sliders == nullptr || descriptor.sliderCount <= 0) return table;
  table.reserve(static_cast<size_t>(descriptor.sliderCount));
  // Each SliderParam keeps a pointer to its SliderInfo, so the descriptor's slider array must
  // outlive the table.
  for (int32_t i = 0; i < descriptor.sliderCount; ++i) table.emplace_back(descriptor.sliders[i]);
  return table;
}

std::vector<SliderParam> buildSliderParams() {
  return buildSliderParams(pluginDefinition().descriptor());
}

void parseSliderDescription(const std::string& label, std::string& title, std::string& units) {
  title = label;
  units.clear();
  if (label.empty() || label.back() != ')') return;
  const size_t open = label.rfind('(');
  if (open == std::string::npos) return;
  // "Gain (dB)" gives title "Gain" and units "dB"; the last "(" counts, and the blanks before it
  // are dropped.
  units = label.substr(open + 1, label.size() - open - 2);
  size_t end = open;
  while (end > 0 && label[end - 1] == ' ') --end;
  title = label.substr(0, end);
}

std::string sliderTitle(const SliderParam& param, std::string* unitsOut) {
  std::string title, units;
  parseSliderDescription(param.info->label ? param.info->label : "", title, units);
  // A label that is empty or only units, such as "(dB)", falls back to the slider's number.
  if (title.empty()) title = "Slider " + std::to_string(param.info->number);
  if (unitsOut) *unitsOut = units;
  return title;
}

}  // namespace jsfx::vst3
