// Reading and writing the preset file format with explicit byte order and bounds.

#include "jsfx/builtins/preset_file.h"

#include <algorithm>
#include <cstring>

namespace jsfx {

namespace {

// Values move through a small buffer so that neither direction needs the file's size in memory.
constexpr uint32_t kChunkValues = 512;

// Byte i holds bits 8i to 8i+7, so the lowest byte comes first whatever the host's byte order.
void storeLittle64(uint64_t v, uint8_t* out) {
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(v >> (8 * i));
}

// The inverse of storeLittle64: byte i is shifted back up to bits 8i to 8i+7.
uint64_t loadLittle64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(in[i]) << (8 * i);
  return v;
}

}  // namespace

// At the end of the data this returns 0 and leaves position_ where it is; position_ never passes
// size_, so the subtraction cannot wrap.
size_t PresetMemorySource::read(void* into, size_t size) {
  const size_t n = std::min(size, size_ - position_);
  if (n > 0) std::memcpy(into, data_ + position_, n);
  position_ += n;
  return n;
}

uint32_t readPresetValues(PresetByteSource& source, double* values, uint32_t maximum) {
  uint8_t header[kPresetHeaderBytes];
  if (source.read(header, 8) != 8 || std::memcmp(header, kPresetMagic, 8) != 0) return 0;
  if (source.read(header + 8, 4) != 4) return 0;
  // The count is assembled byte by byte, so it reads the same on every host.
  const uint32_t count = uint32_t(header[8]) | uint32_t(header[9]) << 8 |
                         uint32_t(header[10]) << 16 | uint32_t(header[11]) << 24;
  // For example, count 1000 and maximum 600 give wanted 600, read as one chunk of 512 values and
  // one of 88.
  const uint32_t wanted = std::min(maximum, count);

  uint8_t chunk[kChunkValues * 8];
  uint32_t stored = 0;
  while (stored < wanted) {
    const uint32_t ask = std::min(kChunkValues, wanted - stored);
    const size_t got = source.read(chunk, size_t(ask) * 8);
    // A short read of 20 bytes gives 2 whole values; the last 4 bytes are dropped and the loop
    // ends.
    const uint32_t whole = uint32_t(got / 8);
    for (uint32_t i = 0; i < whole; ++i) {
      const uint64_t bits = loadLittle64(chunk + 8 * i);
      // memcpy moves the bit pattern into the double unchanged.
      std::memcpy(&values[stored + i], &bits, 8);
    }
    stored += whole;
    if (whole < ask) break;  // the data ended (a trailing partial value is not taken)
  }
  return stored;
}

bool writePresetValues(FILE* file, const double* values, uint32_t count) {
  uint8_t header[kPresetHeaderBytes];
  std::memcpy(header, kPresetMagic, 8);
  for (int i = 0; i < 4; ++i) header[8 + i] = uint8_t(count >> (8 * i));
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;

  uint8_t chunk[kChunkValues * 8];
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(kChunkValues, count - done);
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t bits;
      std::memcpy(&bits, &values[done + i], 8);
      storeLittle64(bits, chunk + 8 * i);
    }
    // With an item size of 8, fwrite returns the number of whole values written, so it is compared
    // with n.
    if (std::fwrite(chunk, 8, n, file) != n) return false;
    done += n;
  }
  return true;
}

}  // namespace jsfx
