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

#include "vst/state_chunk.h"

namespace {

class TrickleStream : public Steinberg::IBStream {
 public:
  TrickleStream(const uint8_t* data, size_t size, size_t piece)
      : bytes_(reinterpret_cast<const char*>(data), size), piece_(piece) {}
  std::string written;

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 n,
                                     Steinberg::int32* got) override {
    size_t take = std::min(std::min(size_t(n > 0 ? n : 0), piece_), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    if (got) *got = Steinberg::int32(take);
    return take > 0 || n == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 n,
                                      Steinberg::int32* done) override {
    written.append(static_cast<const char*>(buffer), size_t(n > 0 ? n : 0));
    if (done) *done = n;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32,
                                     Steinberg::int64*) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
    if (pos) *pos = Steinberg::int64(position_);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  std::string bytes_;
  size_t position_ = 0;
  size_t piece_;
};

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
  TrickleStream stream(data + 1, size - 1, piece);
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
  TrickleStream out(nullptr, 0, 1);
  if (!jsfx::vst3::writeStateChunk(&out, sliders, blob, bypass)) std::abort();
  TrickleStream again(reinterpret_cast<const uint8_t*>(out.written.data()), out.written.size(),
                      piece);
  std::vector<jsfx::vst3::SliderValue> slidersAgain;
  std::string blobAgain;
  bool bypassAgain = !bypass;
  if (!jsfx::vst3::readStateChunk(&again, slidersAgain, blobAgain, &bypassAgain) ||
      !sameSliders(sliders, slidersAgain) || blob != blobAgain || bypass != bypassAgain)
    std::abort();
  return 0;
}
