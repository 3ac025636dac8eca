#pragma once
// The preset file format: the 8 bytes "HLVKPRE1", a little-endian 32-bit value count, then
// that many little-endian IEEE-754 doubles. Nothing follows the values; the preset's name lives
// only in the file name.
//
// Preset files may come from other people, so the reader trusts nothing in them: it stops at
// the end of the data, never reads more values than the caller has room for and keeps only
// whole values.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace jsfx {

constexpr char kPresetMagic[8] = {'H', 'L', 'V', 'K', 'P', 'R', 'E', '1'};
constexpr size_t kPresetHeaderBytes = 12;

// A source of bytes: read gives fewer than size bytes only at the end of the data or on an
// error.
class PresetByteSource {
 public:
  virtual ~PresetByteSource() = default;
  virtual size_t read(void* into, size_t size) = 0;
};

class PresetMemorySource : public PresetByteSource {
 public:
  PresetMemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t read(void* into, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Reads a preset: checks the magic and the count, then stores up to min(maximum, count)
// whole values at values[0 ..]. Returns the number of values stored; 0 for a foreign or
// short header. Nothing beyond the values stored is touched.
uint32_t readPresetValues(PresetByteSource& source, double* values, uint32_t maximum);

// Writes the header and count values. False when any write was short.
bool writePresetValues(FILE* file, const double* values, uint32_t count);

}  // namespace jsfx
