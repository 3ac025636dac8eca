// Encoding and decoding of the "JSFXVST3" state chunk.

#include "vst/state_chunk.h"

#include <algorithm>
#include <cstring>

namespace jsfx::vst3 {

namespace {

using Steinberg::IBStream;
using Steinberg::int32;

// Reads exactly size bytes; a stream that stops delivering ends the read (no endless loop).
bool readExactly(IBStream* stream, void* buffer, size_t size) {
  char* out = static_cast<char*>(buffer);
  while (size > 0) {
    // Reads go in pieces of at most 1 MiB so the count fits int32; a 3 MiB read takes at least
    // three calls.
    const int32 want = int32(std::min<size_t>(size, 1 << 20));
    int32 got = 0;
    // A zero count with success would loop forever, and a count above the request would move out
    // past the buffer, so both end the read.
    if (stream->read(out, want, &got) != Steinberg::kResultOk || got <= 0 || got > want)
      return false;
    out += got;
    size -= size_t(got);
  }
  return true;
}

bool writeExactly(IBStream* stream, const void* buffer, size_t size) {
  const char* in = static_cast<const char*>(buffer);
  while (size > 0) {
    const int32 want = int32(std::min<size_t>(size, 1 << 20));
    int32 written = 0;
    // The same piece size and checks as readExactly, for writes.
    if (stream->write(const_cast<char*>(in), want, &written) != Steinberg::kResultOk ||
        written <= 0 || written > want)
      return false;
    in += written;
    size -= size_t(written);
  }
  return true;
}

// Little-endian fields, independent of the machine's order.
template <typename T>
bool readLittle(IBStream* stream, T* value) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8, "32- or 64-bit fields only");
  unsigned char bytes[sizeof(T)];
  if (!readExactly(stream, bytes, sizeof bytes)) return false;
  uint64_t bits = 0;
  // Byte i supplies bits 8i..8i+7, so bytes 01 00 00 00 give 1 whatever the machine's order.
  for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(bytes[i]) << (8 * i);
  if constexpr (sizeof(T) == 8) {
    // memcpy moves the bit pattern into a double or integer without reading it through another
    // type.
    std::memcpy(value, &bits, 8);
  } else {
    const uint32_t narrow = uint32_t(bits);
    std::memcpy(value, &narrow, 4);
  }
  return true;
}

template <typename T>
bool writeLittle(IBStream* stream, T value) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8, "32- or 64-bit fields only");
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  unsigned char bytes[sizeof(T)];
  // Byte i takes bits 8i..8i+7, lowest byte first.
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = (unsigned char)(bits >> (8 * i));
  return writeExactly(stream, bytes, sizeof bytes);
}

}  // namespace

bool writeStateChunk(IBStream* stream, const std::vector<SliderValue>& sliders,
                     const std::string& serialized, bool bypass) {
  // The limits are checked before any byte is written, so an oversized state leaves the stream
  // untouched, and the count then fits u32.
  if (stream == nullptr || sliders.size() > kMaxStatePairs || serialized.size() > kMaxStateBytes)
    return false;
  bool ok = writeExactly(stream, kStateMagic, sizeof kStateMagic) &&
            writeLittle<uint32_t>(stream, kStateVersion) &&
            writeLittle<uint32_t>(stream, uint32_t(sliders.size()));
  // ok is tested on every pass, so the loop stops at the first failed write.
  for (size_t i = 0; ok && i < sliders.size(); ++i)
    ok = writeLittle<int32_t>(stream, sliders[i].number) &&
         writeLittle<double>(stream, sliders[i].value);
  ok = ok && writeLittle<uint32_t>(stream, uint32_t(serialized.size()));
  // An empty state writes only its zero length.
  if (ok && !serialized.empty()) ok = writeExactly(stream, serialized.data(), serialized.size());
  return ok && writeLittle<int32_t>(stream, bypass ? 1 : 0);
}

bool readStateChunk(IBStream* stream, std::vector<SliderValue>& sliders, std::string& serialized,
                    bool* bypass) {
  if (stream == nullptr) return false;
  char magic[8];
  if (!readExactly(stream, magic, sizeof magic) ||
      std::memcmp(magic, kStateMagic, sizeof magic) != 0)
    return false;
  uint32_t version = 0, count = 0, size = 0;
  // Any nonzero version is accepted; the layout read below is the same for all of them.
  if (!readLittle(stream, &version) || version == 0) return false;
  if (!readLittle(stream, &count) || count > kMaxStatePairs) return false;
  // count is at most kMaxStatePairs here, so this allocation stays within 4096 pairs.
  std::vector<SliderValue> pairs(count);
  for (SliderValue& pair : pairs)
    if (!readLittle(stream, &pair.number) || !readLittle(stream, &pair.value)) return false;
  if (!readLittle(stream, &size) || size > kMaxStateBytes) return false;
  // Grow the state as its bytes arrive rather than trusting the size field up front.
  std::string state;
  constexpr size_t kPiece = 1 << 20;
  // Example: a size of 2.5 MiB is read as pieces of 1, 1 and 0.5 MiB; a stream that ends early
  // fails at the piece it cannot fill.
  while (state.size() < size) {
    const size_t at = state.size(), piece = std::min<size_t>(kPiece, size - at);
    state.resize(at + piece);
    if (!readExactly(stream, &state[at], piece)) return false;
  }
  int32_t bypassWord = 0;
  // A failed bypass read does not fail the chunk; the result just reports bypass off.
  const bool bypassRead = readLittle(stream, &bypassWord);
  // The outputs are touched only here, after every required field has been read, which is what
  // keeps a failed parse from changing them.
  sliders.insert(sliders.end(), pairs.begin(), pairs.end());
  // swap hands the read buffer to the caller; the caller's old contents leave with the local
  // string.
  serialized.swap(state);
  if (bypass != nullptr) *bypass = bypassRead && bypassWord != 0;
  return true;
}

}  // namespace jsfx::vst3
