// Fuzzes the formatting engine: the input's first byte gives a value count, then that many
// 8-byte doubles, then the format. Some values name strings of the fuzz program.
// fuzz-libs: jsfx

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jsfx/builtins/format.h"
#include "jsfx/program.h"
#include "tests/support/bare_program.h"

namespace {

class FuzzProgram : public testing_support::BareProgram {
 public:
  FuzzProgram() : BareProgram(16, kLiterals, 1, nullptr, 0, 1) {
    jsfx::StringAccess access(this);
    *writableString(0) = "slot zero";
    *writableString(1) = std::string(20000, 'x');
    *writableString(2) = std::string("a\0b", 3);
  }

 private:
  static constexpr jsfx::StringLiteral kLiterals[] = {{"literal", 7}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzProgram program;
  if (size < 1) return 0;
  size_t count = data[0] % 9;
  ++data, --size;
  if (count * 8 > size) count = size / 8;
  double values[8];
  double* refs[8];
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&values[i], data + 8 * i, 8);
    refs[i] = &values[i];
  }
  const char* format = reinterpret_cast<const char*>(data + 8 * count);
  const size_t formatLength = size - 8 * count;

  std::string out = "unchanged";
  jsfx::StringAccess access(&program);
  const int n = jsfx::formatString(&program, format, format + formatLength, &out, int(count),
                                   refs);
  if (n < -1 || n > jsfx::kFormatBufferSize - 2) std::abort();
  if (n == -1 ? out != "unchanged" : out.size() != size_t(n)) std::abort();
  return 0;
}
