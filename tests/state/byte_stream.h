#pragma once
// A minimal IBStream over a byte string for tests and fuzzers: it can hand out at most a few
// bytes per read (as some hosts' streams do), fail writes after a number of bytes, or answer
// "ok, 0 bytes" forever (a stream that would trap a careless reader).

#include <algorithm>
#include <cstring>
#include <string>

#include "pluginterfaces/base/ibstream.h"

namespace testing_support {

class ByteStream : public Steinberg::IBStream {
 public:
  explicit ByteStream(std::string bytes = {}) : data(std::move(bytes)) {}

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 n,
                                     Steinberg::int32* got) override {
    if (stallForever) {
      if (got) *got = 0;
      return Steinberg::kResultOk;
    }
    const size_t left = position < data.size() ? data.size() - position : 0;
    const size_t take = std::min({left, size_t(n > 0 ? n : 0), readPiece});
    std::memcpy(buffer, data.data() + position, take);
    position += take;
    if (got) *got = Steinberg::int32(take);
    return take > 0 || n == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 n,
                                      Steinberg::int32* written) override {
    size_t take = size_t(n > 0 ? n : 0);
    if (data.size() + take > writeLimit) take = writeLimit > data.size() ? writeLimit - data.size() : 0;
    data.append(static_cast<const char*>(buffer), take);
    if (written) *written = Steinberg::int32(take);
    return take > 0 || n == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32,
                                     Steinberg::int64*) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
    if (pos) *pos = Steinberg::int64(position);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  std::string data;
  size_t position = 0;
  size_t readPiece = size_t(-1);
  size_t writeLimit = size_t(-1);
  bool stallForever = false;
};

}  // namespace testing_support
