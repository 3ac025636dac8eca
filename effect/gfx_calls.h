#pragma once
// Calls of the runtime's variadic built-ins (gfx_rect, sprintf, preset_save, ...) with values, the
// way translated code passes expressions: each value sits in a temporary whose address the
// built-in receives. Nothing allocates.

#include <initializer_list>

#include "jsfx/program.h"

namespace linear_vxr {

using VariadicBuiltin = double (*)(jsfx::Program*, int, double**);

// At most kMaxArguments values are passed; the effect's calls take at most six.
inline double callBuiltin(jsfx::Program* program, VariadicBuiltin builtin,
                          std::initializer_list<double> values) {
  constexpr int kMaxArguments = 12;
  double slots[kMaxArguments];
  double* args[kMaxArguments];
  int count = 0;
  for (double v : values) {
    if (count == kMaxArguments) break;
    slots[count] = v;
    args[count] = &slots[count];
    ++count;
  }
  return builtin(program, count, args);
}

}  // namespace linear_vxr
