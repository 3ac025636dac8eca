#pragma once
// The arc of every knob of the interface, in gfx_arc's terms (radians, 0 pointing up,
// growing clockwise): from 5 pi / 4 through 3 pi / 2 to 11 pi / 4.

namespace linear_vxr {

constexpr double kKnobStart = 3.9269908169872414;  // 5 pi / 4
constexpr double kKnobSweep = 4.71238898038469;    // 3 pi / 2

}  // namespace linear_vxr
