// Feeds arbitrary bytes to the state chunk reader. The first byte sets how many bytes each
// read of the stream delivers at most (hosts' streams may hand out less than asked for); the
// rest is the chunk. A refused chunk must leave the outputs untouched; an accepted one must
// encode back into a chunk that reads the same.
// fuzz-libs: vst_shell

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/state/byte_stream.h"
#include "vst/state_chunk.h"

using testing_support::ByteStream;

namespace {

bool sameSliders(const std::vector<jsfx::vst3::SliderValue>& a,
                 const std::vector<jsfx::vst3::SliderValue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].number != b[i].number || std::memcmp(&a[i].value, &b[i].value, 8) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] == 0 ? size_t(1) << 20 : data[0];
  ByteStream stream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  stream.readPiece = piece;
  std::vector<jsfx::vst3::SliderValue> sliders{{-7, 1.5}};  // the reader appends to these
  std::string blob = "untouched";
  bool bypass = true;
  if (!jsfx::vst3::readStateChunk(&stream, sliders, blob, &bypass)) {
    if (sliders.size() != 1 || sliders[0].number != -7 || blob != "untouched" || !bypass)
      std::abort();  // a refused chunk changed something
    return 0;
  }
  if (sliders.size() < 1 || sliders.size() > 1 + jsfx::vst3::kMaxStatePairs ||
      blob.size() > size)
    std::abort();
  sliders.erase(sliders.begin());
  ByteStream out;
  if (!jsfx::vst3::writeStateChunk(&out, sliders, blob, bypass)) std::abort();
  ByteStream again(out.data);
  again.readPiece = piece;
  std::vector<jsfx::vst3::SliderValue> slidersAgain;
  std::string blobAgain;
  bool bypassAgain = !bypass;
  if (!jsfx::vst3::readStateChunk(&again, slidersAgain, blobAgain, &bypassAgain) ||
      !sameSliders(sliders, slidersAgain) || blob != blobAgain || bypass != bypassAgain)
    std::abort();
  return 0;
}
