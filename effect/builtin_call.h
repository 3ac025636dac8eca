#pragma once
// Calls a variadic runtime built-in with plain values, the way translated code passes its
// arguments: each value in a variable of its own, the built-in given their addresses.

#include <initializer_list>

#include "jsfx/program.h"

namespace linear_vxr {

using VariadicBuiltin = double (*)(jsfx::Program*, int, double**);

inline double callBuiltin(VariadicBuiltin builtin, jsfx::Program* program,
                          std::initializer_list<double> arguments) {
  constexpr int kMaxArguments = 8;
  double values[kMaxArguments];
  double* pointers[kMaxArguments];
  int count = 0;
  for (double a : arguments) {
    if (count == kMaxArguments) break;
    values[count] = a;
    pointers[count] = &values[count];
    ++count;
  }
  return builtin(program, count, pointers);
}

}  // namespace linear_vxr
