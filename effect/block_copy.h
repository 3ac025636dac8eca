#pragma once
// Copies and clears of double buffers for the signal path. Compiled so that they do not turn
// into the C library's byte-wise block moves, whose counted cost at these sizes exceeds the
// work around them (see CMakeLists.txt).

#include <cstdint>

namespace linear_vxr {

void copyDoubles(double* dest, const double* src, int32_t n);
void zeroDoubles(double* dest, int32_t n);

}  // namespace linear_vxr
