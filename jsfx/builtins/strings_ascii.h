#pragma once
// ASCII-only case folding for the string built-ins: never the process locale's.

namespace jsfx {

constexpr unsigned char asciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace jsfx
