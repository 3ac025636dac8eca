#pragma once
// Compressor programs over a fresh presets folder, sharing the process's gmem block for the
// user bank, with helpers to build and read saved states value by value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "jsfx/builtins/presets.h"
#include "jsfx/gmem.h"
#include "tests/runtime/temp_folder.h"

namespace effect_test {

namespace fs = std::filesystem;

// A saved state as the floats it holds, built value by value.
struct Blob {
  std::vector<float> values;

  Blob& add(double v) {
    values.push_back(float(v));
    return *this;
  }
  Blob& add(std::initializer_list<double> vs) {
    for (double v : vs) add(v);
    return *this;
  }
  // A record: marker 1 and the 31 slider values; n-th value given by values[n - 1].
  Blob& record(const std::vector<double>& sliders, double marker = 1) {
    add(marker);
    for (size_t n = 0; n < 31; ++n) add(n < sliders.size() ? sliders[n] : 0.0);
    return *this;
  }
  // A name: 64 character codes, the text's bytes then zeros.
  Blob& name(const std::string& text) {
    for (size_t i = 0; i < 64; ++i) add(i < text.size() ? double(uint8_t(text[i])) : 0.0);
    return *this;
  }
  std::string bytes() const {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
  }
};

inline std::vector<float> floatsOf(const std::string& bytes) {
  std::vector<float> v(bytes.size() / 4);
  std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

using testing_support::entries;

// The slider defaults in slider order (sliders 1..31).
inline std::vector<double> defaultSliders() {
  std::vector<double> v;
  for (const jsfx::SliderInfo& s : linear_vxr::kSliders) v.push_back(s.defaultValue);
  return v;
}

// The gmem block that holds the user bank, and bank item k in it.
inline double* bank(LinearVXR_Program& p) { return p.gmem->block; }
inline double* bankItem(LinearVXR_Program& p, int k) { return bank(p) + 1016 + 96 * k; }

// Saves the current settings as user preset k under the name, the way the name dialog
// does when it is confirmed.
inline void saveUserPreset(LinearVXR_Program& p, int k, const std::string& name) {
  {
    jsfx::StringAccess access(&p);
    *p.writableString(jsfx::Program::kNamedBase + 8) = name;  // name_edit
  }
  p.name_edit_slot = k;
  p.commitNameEntry();
  p.saveCommittedUserPreset();
}

inline std::string label(LinearVXR_Program& p, int k) {
  p.userPresetLabel(k, 0);
  jsfx::StringAccess access(&p);
  return *p.readString(0);
}

inline std::vector<double> record(LinearVXR_Program& p, double slot) {
  const double base = p.snapAddress(slot);
  return std::vector<double>(p.ram + int64_t(base), p.ram + int64_t(base) + 32);
}

class PresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temporary.path().empty());
    jsfx::setPresetsDirectory(temporary.path());
  }
  void TearDown() override { jsfx::setPresetsDirectory(""); }

  // A compressor after its first @init; every program of a test shares one user bank.
  static std::unique_ptr<EffectRunner> makeInstance() {
    auto r = std::make_unique<EffectRunner>(48000);
    r->instance.init(false);
    return r;
  }

  fs::path zampFolder() const { return fs::path(temporary.path()) / "ZAMP"; }

  testing_support::TempFolder temporary;
};

}  // namespace effect_test
