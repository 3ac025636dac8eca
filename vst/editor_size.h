#pragma once
// The editor's size rules: its base size, its minimum and the clamping of the host's content
// scale and of the effect's zoom. All sizes are in pixels.

#include <cstdint>

namespace jsfx::vst3 {

// Without a size of its own an effect's editor is 640 x 480; it never shrinks below half its
// own size (at most 480 x 360), times the host's content scale.
constexpr int32_t kDefaultEditorWidth = 640;
constexpr int32_t kDefaultEditorHeight = 480;
constexpr int32_t kLargestMinimumWidth = 480;
constexpr int32_t kLargestMinimumHeight = 360;

// The override when above 0, else the effect's own size when above 0, else the default.
int32_t baseEditorSize(int32_t override, int32_t descriptorSize, int32_t defaultSize);
// lround(m * contentScale), m half the effect's own size when that is below largest.
int32_t minimumEditorSize(int32_t descriptorSize, int32_t largest, double contentScale);
// The host's factor when above 1 (NaN gives 1), at most 4.
double clampContentScale(double factor);
// The zoom when above 0.5 (NaN gives 0.5), at most 2.
double clampUiZoom(double zoom);

}  // namespace jsfx::vst3
