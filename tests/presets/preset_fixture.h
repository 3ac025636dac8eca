#pragma once
// A program attached to a gmem block and a fresh presets folder per test, with helpers to call
// the preset built-ins and to look at the files they leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "demo_program.h"
#include "jsfx/builtins/presets.h"
#include "jsfx/gmem.h"
#include "jsfx/program.h"
#include "tests/runtime/temp_folder.h"

namespace preset_test {

namespace fs = std::filesystem;
using Builtin = double (*)(jsfx::Program*, int, double**);

inline double call(Builtin fn, jsfx::Program* program, std::initializer_list<double> args) {
  std::vector<double> values(args);
  std::vector<double*> pointers;
  for (double& v : values) pointers.push_back(&v);
  return fn(program, int(pointers.size()), pointers.data());
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The little-endian bytes of a preset file holding count in its header and the given values.
inline std::vector<uint8_t> presetBytes(uint32_t count, const std::vector<double>& values) {
  std::vector<uint8_t> bytes = {'H', 'L', 'V', 'K', 'P', 'R', 'E', '1'};
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(count >> (8 * i)));
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
  }
  return bytes;
}

using testing_support::entries;

class PresetStoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kGmemName = "PresetTest";

  void SetUp() override {
    root = temporary.path();
    ASSERT_FALSE(root.empty());
    jsfx::setPresetsDirectory(root);
    program = makeProgram(kGmemName);
    g = program->gmem->block;
    ASSERT_NE(g, nullptr);
    std::fill(g, g + 4096, 0.0);
  }
  void TearDown() override {
    jsfx::setPresetsDirectory("");
    std::error_code ec;
    fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add, ec);
  }

  static std::unique_ptr<jsfx::Program> makeProgram(const char* gmemName) {
    auto p = std::make_unique<demo::DemoGain_Program>();
    jsfx::attachGmem(p.get(), gmemName);
    return p;
  }

  // Puts text at gmem[index ..] as character codes followed by 0.
  void putName(uint32_t index, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) g[index + i] = double(uint8_t(text[i]));
    g[index + text.size()] = 0.0;
  }

  // Slot string k of the program holding text; its handle is k.
  double stringHandle(int k, const std::string& text) {
    jsfx::StringAccess access(program.get());
    *program->writableString(k) = text;
    return double(k);
  }

  fs::path folder(const std::string& category = kGmemName) const {
    return fs::path(root) / category;
  }

  testing_support::TempFolder temporary;
  std::string root;
  std::unique_ptr<jsfx::Program> program;
  double* g = nullptr;
};

}  // namespace preset_test
