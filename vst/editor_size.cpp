// The editor's size rules.

#include "vst/editor_size.h"

#include <cmath>

#include "vst/ui_scale.h"

namespace jsfx::vst3 {

// Size rules: the base size is the override, otherwise the effect's own size, otherwise the
// default. The minimum is half the effect's size capped at largest (largest when the effect gives
// no size), scaled by content scale; for example, 500 with largest 300 at scale 2 gives 500.
// Content scale is clamped to 1..4 and zoom to kMinUiZoom..kMaxUiZoom.
int32_t baseEditorSize(int32_t override, int32_t descriptorSize, int32_t defaultSize) {
  if (override > 0) return override;
  return descriptorSize > 0 ? descriptorSize : defaultSize;
}

int32_t minimumEditorSize(int32_t descriptorSize, int32_t largest, double contentScale) {
  const int32_t half = descriptorSize / 2;
  const int32_t m = descriptorSize > 0 && half < largest ? half : largest;
  return int32_t(std::lround(m * contentScale));
}

double clampContentScale(double factor) {
  const double s = factor > 1.0 ? factor : 1.0;
  return s < 4.0 ? s : 4.0;
}

double clampUiZoom(double zoom) {
  const double z = zoom > kMinUiZoom ? zoom : kMinUiZoom;
  return z < kMaxUiZoom ? z : kMaxUiZoom;
}

}  // namespace jsfx::vst3
