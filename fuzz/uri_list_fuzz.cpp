// Fuzzes the parser of dropped URI lists (data another program hands us): a list is refused
// only beyond a bound, every path it gives must be absolute, free of NUL bytes and within the
// bounds, and the file URI we would make of it must give the same path back.
// fuzz-libs: window

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "window/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const auto paths = window::localPathsFromUriList(text, size);
  if (!paths) {
    // More paths than the bound take at least that many line ends.
    const auto lineEnds = size_t(std::count(text, text + size, '\n'));
    if (size <= window::kMaxDropBytes && lineEnds < window::kMaxDropPaths) std::abort();
    return 0;
  }
  if (paths->size() > window::kMaxDropPaths) std::abort();
  for (const auto& path : *paths) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) std::abort();
    if (path.size() > window::kMaxDropBytes) std::abort();
    const std::string uri = window::fileUriOfPath(path);
    const auto back = window::localPathsFromUriList(uri.data(), uri.size());
    if (uri.size() <= window::kMaxDropBytes && (!back || back->size() != 1 || (*back)[0] != path))
      std::abort();
  }
  return 0;
}
