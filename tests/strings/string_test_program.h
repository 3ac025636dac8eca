#pragma once
// A small program with every kind of string handle, and helpers to call built-ins with
// plain values the way translated code passes its variables.

#include <initializer_list>
#include <string>
#include <vector>

#include "jsfx/program.h"
#include "tests/support/bare_program.h"

namespace strings_test {

// Handles of the fixture's strings.
constexpr double kLiteralHello = 10000;   // "hello"
constexpr double kLiteralZeroes = 10001;  // "a\0b"
constexpr double kNamedA = 90000;
constexpr double kNamedB = 90001;
constexpr double kTemp0 = 190000;
constexpr double kNoString = 5000;

class StringTestProgram : public testing_support::BareProgram {
 public:
  StringTestProgram();

  // Sets a writable string's bytes directly.
  void set(double handle, const std::string& value);
  // A string's bytes, or "<none>" when the handle names no string.
  std::string get(double handle) const;
};

// Argument variables for one call: owns the doubles, hands out their addresses.
class Args {
 public:
  Args(std::initializer_list<double> values) : values_(values) {
    for (double& v : values_) refs_.push_back(&v);
  }
  int count() const { return int(refs_.size()); }
  double** refs() { return refs_.data(); }
  double* operator[](size_t i) { return refs_[i]; }

 private:
  std::vector<double> values_;
  std::vector<double*> refs_;
};

}  // namespace strings_test
