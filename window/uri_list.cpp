// Reading local paths from a URI list, and the file URI of a path.

#include "window/uri_list.h"

#include <cstring>

namespace window {
namespace {

// The value 0 to 15 of one hex digit in either case, or -1 for any other byte, so that
// decodeFileUri can refuse a malformed escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Compares the first strlen(prefix) bytes of text with prefix after folding ASCII capitals, so
// prefix must be lowercase; a text shorter than prefix never matches, and no byte past length is
// read.
bool startsWith(const char* text, size_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');  // scheme and host ignore case
    if (c != prefix[i]) return false;
  }
  return true;
}

// The path of one file URI line, or false when the line names no local file.
bool decodeFileUri(const char* line, size_t length, std::string* path) {
  size_t start;
  if (startsWith(line, length, "file:///")) {
    start = 7;
  } else if (startsWith(line, length, "file://localhost/")) {
    start = 16;
  } else {
    return false;
  }
  path->clear();
  for (size_t i = start; i < length; ++i) {
    char c = line[i];
    if (c == '%') {
      // An escape needs both hex digits inside the line: "%4" at its end is malformed, and the
      // whole line is skipped.
      if (i + 2 >= length) return false;
      const int high = hexValue(line[i + 1]), low = hexValue(line[i + 2]);
      if (high < 0 || low < 0) return false;
      // "%20" gives high 2 and low 0, so byte 32 (a space); i then steps past both digits.
      c = char(high * 16 + low);
      if (c == '\0') return false;
      i += 2;
    } else if (c == '\0') {
      return false;
    }
    path->push_back(c);
  }
  return true;
}

}  // namespace

// Splits on LF, drops one CR before it, and skips empty and "#" lines; a last line without LF is
// read too. A list with no local file gives an empty vector, not nullopt.
std::optional<std::vector<std::string>> localPathsFromUriList(const char* data, size_t size) {
  if (data == nullptr || size > kMaxDropBytes) return std::nullopt;
  std::vector<std::string> paths;
  std::string path;
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && data[end] != '\n') ++end;
    size_t length = end - pos;
    if (length > 0 && data[pos + length - 1] == '\r') --length;
    if (length > 0 && data[pos] != '#' && decodeFileUri(data + pos, length, &path)) {
      // Reaching the bound refuses the whole list rather than cutting it short.
      if (paths.size() == kMaxDropPaths) return std::nullopt;
      paths.push_back(path);
    }
    pos = end + 1;
  }
  return paths;
}

std::string fileUriOfPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                       byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[byte >> 4]);
      uri.push_back(kHex[byte & 15]);
    }
  }
  return uri;
}

}  // namespace window
