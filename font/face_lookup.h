// Finds the font file for a family and style through fontconfig (process-wide, locked).
#pragma once

#include <optional>
#include <string>

namespace font {

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;  // the family that matched
};

// Thread-safe; results are remembered for the life of the process.
std::optional<FaceFile> findFace(const std::string& family, bool bold, bool italic,
                                 std::string* error);

}  // namespace font
