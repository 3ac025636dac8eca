// Fuzzes the parser of dropped URI lists (data another program hands us): every path it
// gives must be absolute, free of NUL bytes and within the bounds, and the file URI we would
// make of it must give the same path back.
// fuzz-libs: window

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "window/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto paths = window::localPathsFromUriList(reinterpret_cast<const char*>(data), size);
  if (paths.size() > window::kMaxDropPaths) std::abort();
  for (const auto& path : paths) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) std::abort();
    if (path.size() > window::kMaxDropBytes) std::abort();
    const std::string uri = window::fileUriOfPath(path);
    const auto back = window::localPathsFromUriList(uri.data(), uri.size());
    if (uri.size() <= window::kMaxDropBytes && (back.size() != 1 || back[0] != path)) std::abort();
  }
  return 0;
}
