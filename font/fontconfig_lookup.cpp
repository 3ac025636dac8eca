// Family lookup through fontconfig, remembered per family and style for the process.
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <map>
#include <mutex>
#include <tuple>

#include "font/face_lookup.h"

namespace font {

namespace {

// Families whose metric-compatible stand-ins we name ourselves, so the layout does not depend
// on the system's alias configuration.
struct Alias {
  const char* family;
  const char* standIn;
};
constexpr Alias kAliases[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
};

std::string lowerCase(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Our own fontconfig configuration, so the host's default one is neither changed nor shut
// down by us, and everything it holds is released when the module goes.
struct OwnConfig {
  FcConfig* config = FcInitLoadConfigAndFonts();
  ~OwnConfig() {
    if (config) FcConfigDestroy(config);
  }
};

std::optional<FaceFile> matchFace(FcConfig* config, const std::string& family, bool bold,
                                  bool italic, std::string* error) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) {
    if (error) *error = "fontconfig: out of memory";
    return std::nullopt;
  }
  const std::string lower = lowerCase(family);
  for (const Alias& alias : kAliases)
    if (lower == alias.family)
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias.standIn));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) {
    if (error) *error = "fontconfig: no font matches \"" + family + "\"";
    return std::nullopt;
  }
  FaceFile face;
  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text)
    face.path = reinterpret_cast<const char*>(text);
  if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch && text)
    face.family = reinterpret_cast<const char*>(text);
  int value = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch) face.index = value;
  FcPatternDestroy(match);
  if (face.path.empty()) {
    if (error) *error = "fontconfig: the match for \"" + family + "\" has no file";
    return std::nullopt;
  }
  return face;
}

}  // namespace

std::optional<FaceFile> findFace(const std::string& family, bool bold, bool italic,
                                 std::string* error) {
  // One configuration for the process; one lock covers it and the memo.
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, bool>, FaceFile> remembered;
  try {
    std::lock_guard<std::mutex> lock(mutex);
    static OwnConfig own;
    if (!own.config) {
      if (error) *error = "fontconfig: cannot load its configuration";
      return std::nullopt;
    }
    auto key = std::make_tuple(lowerCase(family), bold, italic);
    auto found = remembered.find(key);
    if (found != remembered.end()) return found->second;
    std::optional<FaceFile> face = matchFace(own.config, family, bold, italic, error);
    if (face) remembered.emplace(std::move(key), *face);
    return face;
  } catch (...) {  // allocation failure or a lock error
    if (error) *error = "fontconfig: lookup failed";
    return std::nullopt;
  }
}

}  // namespace font
