#pragma once
// FNV-1a over whole 64-bit words: a fingerprint that changes when any value mixed into it
// does, for telling cheaply whether something is still as it was.

#include <cstdint>
#include <cstring>

namespace jsfx {

constexpr uint64_t kWordHashStart = 0x14650fb0739d0383ull;

struct WordHasher {
  uint64_t& hash;
  void mix(uint64_t v) { hash = (hash ^ v) * 0x100000001b3ull; }
  void mixInt(int64_t v) { mix(uint64_t(v)); }
  void mixDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    mix(bits);
  }
};

}  // namespace jsfx
