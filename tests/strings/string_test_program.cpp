// The fixture program of the string tests.

#include "string_test_program.h"

namespace strings_test {
namespace {
// The second literal's length 3 is given explicitly so its inner zero byte stays part of the
// string.
const jsfx::StringLiteral kLiterals[] = {{"hello", 5}, {"a\0b", 3}};
const char* const kNames[] = {"#a", "#b"};
}  // namespace

StringTestProgram::StringTestProgram() : BareProgram(1024, kLiterals, 2, kNames, 2, 2) {}

void StringTestProgram::set(double handle, const std::string& value) {
  jsfx::StringAccess access(this);
  // A handle that names no writable string is left as it is.
  if (std::string* s = writableString(handle)) *s = value;
}

std::string StringTestProgram::get(double handle) const {
  jsfx::StringAccess access(this);
  const std::string* s = readString(handle);
  return s ? *s : std::string("<none>");
}

}  // namespace strings_test
