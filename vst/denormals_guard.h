#pragma once
// DenormalsOffGuard: flushes denormals to zero (MXCSR FTZ and DAZ) for a scope and restores
// the caller's floating-point mode afterwards, also when the scope is left by an exception.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace jsfx::vst3 {

class DenormalsOffGuard {
 public:
#if defined(__SSE__) || defined(__x86_64__)
  DenormalsOffGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
  ~DenormalsOffGuard() { _mm_setcsr(saved_); }

 private:
  unsigned int saved_;
#else
  DenormalsOffGuard() = default;
#endif

 public:
  DenormalsOffGuard(const DenormalsOffGuard&) = delete;
  DenormalsOffGuard& operator=(const DenormalsOffGuard&) = delete;
};

}  // namespace jsfx::vst3
