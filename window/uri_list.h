#pragma once
// The local file paths of a dropped "text/uri-list": one URI per line (CR LF or LF), lines
// starting with "#" are comments. Only file URIs of this machine count ("file:///path" or
// "file://localhost/path"), percent-decoded; every other line is skipped, as is a file URI
// that is malformed or decodes to a NUL byte.

#include <cstddef>
#include <string>
#include <vector>

namespace window {

constexpr size_t kMaxDropBytes = 1 << 20;  // more of a drop than this is not read
constexpr size_t kMaxDropPaths = 1024;     // paths beyond this are dropped

std::vector<std::string> localPathsFromUriList(const char* data, size_t size);

}  // namespace window
