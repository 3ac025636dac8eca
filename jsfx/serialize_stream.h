#pragma once
// The @serialize channel of a program: a headerless string of 32-bit floats in machine order.

#include <cstddef>
#include <cstdint>
#include <string>

namespace jsfx {

struct SerializeStream {
  uint8_t writing = 0;          // 1 while @serialize writes, 0 while it reads
  std::string* data = nullptr;  // set only for the duration of one @serialize run
  size_t position = 0;          // read position in bytes

  // Moves one value through the stream. Writing appends it as a float; reading stores the
  // next float (0 and false once fewer than 4 bytes remain, leaving the position at the end).
  bool transfer(double* value);
  // Bytes left to read after the position.
  size_t remaining() const;
};

}  // namespace jsfx
