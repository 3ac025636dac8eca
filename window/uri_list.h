#pragma once
// "text/uri-list" data, as drag and drop carries it between programs: one URI per line (CR LF
// or LF), lines starting with "#" are comments. Reading takes only file URIs of this machine
// ("file:///path" or "file://localhost/path"), percent-decoded; every other line is skipped, as
// is a file URI that is malformed or decodes to a NUL byte. Writing names one local path.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace window {

// A list beyond either bound is refused whole: a drop brings every file the user dropped or
// changes nothing, never some of them. The path bound counts the paths taken; comments and
// skipped lines cost no more than their bytes.
constexpr size_t kMaxDropBytes = 1 << 20;
constexpr size_t kMaxDropPaths = 1024;

// The local paths of a list, in order; nullopt when the list is refused (null, longer than
// kMaxDropBytes, or naming more than kMaxDropPaths local paths).
std::optional<std::vector<std::string>> localPathsFromUriList(const char* data, size_t size);

// The file URI of an absolute local path: every byte but the unreserved characters and "/"
// percent-encoded, so that localPathsFromUriList gives the path back unchanged.
std::string fileUriOfPath(const std::string& path);

}  // namespace window
