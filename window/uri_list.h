#pragma once
// "text/uri-list" data, as drag and drop carries it between programs: one URI per line (CR LF
// or LF), lines starting with "#" are comments. Reading takes only file URIs of this machine
// ("file:///path" or "file://localhost/path"), percent-decoded; every other line is skipped, as
// is a file URI that is malformed or decodes to a NUL byte. Writing names one local path.

#include <cstddef>
#include <string>
#include <vector>

namespace window {

constexpr size_t kMaxDropBytes = 1 << 20;  // a longer list is refused whole
constexpr size_t kMaxDropPaths = 1024;     // paths beyond this are dropped

// The local paths of a list; none when the list is longer than kMaxDropBytes.
std::vector<std::string> localPathsFromUriList(const char* data, size_t size);

// The file URI of an absolute local path: every byte but the unreserved characters and "/"
// percent-encoded, so that localPathsFromUriList gives the path back unchanged.
std::string fileUriOfPath(const std::string& path);

}  // namespace window
