#pragma once
// A program whose sections do nothing: the stand-in that tests, fuzzers and benchmarks of the
// built-ins run against. Derive from it and set up strings or memory in the constructor.

#include <cstdint>

#include "jsfx/program.h"

namespace testing_support {

class BareProgram : public jsfx::Program {
 public:
  explicit BareProgram(uint32_t ramSize = 16, const jsfx::StringLiteral* literals = nullptr,
                       int32_t literalCount = 0, const char* const* namedStrings = nullptr,
                       int32_t namedStringCount = 0, int32_t temporaryCount = 0)
      : Program(literals, literalCount, namedStrings, namedStringCount, temporaryCount, ramSize) {}
  void onInit() override {}
  void onSlider() override {}
  void onBlock() override {}
  void onSample() override {}
  void onGfx() override {}
  void onSerialize() override {}
  void resetVariables() override {}
  void enumerateVariables(void (*)(const char*, double*, void*), void*) override {}
};

}  // namespace testing_support
