#pragma once
// The system's monotonic clock.

namespace sys {

// Seconds on the monotonic clock since an arbitrary start.
double monotonicSeconds() noexcept;

}  // namespace sys
