#pragma once
// The formatting engine behind sprintf and printf: a whitelisted subset of printf
// conversions over JSFX values, formatted in the C locale whatever the process locale is.

#include <string>

namespace jsfx {

class Program;

// Size of the work buffer, and the mark at which the format walk stops.
constexpr int kFormatBufferSize = 16384;
constexpr int kFormatOutputMark = kFormatBufferSize - 128;

// Formats [format, formatEnd) (to the first zero byte when formatEnd is null) with the values
// (the k-th conversion takes *values[k], or 0 past valueCount or for a null entry) into
// buffer, which must hold kFormatBufferSize bytes. Returns the output length, or -1 for a
// malformed format. "%s" reads strings through program->readString, so call it with a
// StringAccess held on program. Allocates nothing.
int formatToBuffer(const Program* program, const char* format, const char* formatEnd,
                   char* buffer, int valueCount, double* const* values);

// As formatToBuffer, then stores the output into *output with its exact length. On -1 the
// output is not touched. Same locking rule.
int formatString(const Program* program, const char* format, const char* formatEnd,
                 std::string* output, int valueCount, double* const* values);

}  // namespace jsfx
