#pragma once
// A translated program that carries the PNG fixtures as its embedded files, with the string
// literals that name them, and a gfx context whose frame buffer starts out 16 x 12.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jsfx/gfx/gfx_context.h"
#include "tests/support/bare_program.h"

namespace gfxtest {

// The fixtures, by embedded-file number (1 and up, in this order); knob.png is rgba.png
// under a path of folders.
inline const char* const kPngFixtures[] = {"rgba.png",    "rgb.png",         "grey.png",
                                           "grey_alpha.png", "palette.png", "rgba16.png",
                                           "interlaced.png"};
constexpr int kKnobNumber = 100;

// value(x, y, c) of make_png_fixtures.py: channel c of pixel (x, y) in the 8-bit fixtures.
inline uint32_t fixtureValue(int x, int y, int c) { return uint32_t(37 * x + 71 * y + 53 * c + 11) % 256; }

inline std::vector<unsigned char> readFixture(const std::string& name) {
  std::ifstream in(std::string(GFX_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Literal strings (handles 10000 + index).
inline const jsfx::StringLiteral kImageLiterals[] = {
    {"knob.png", 8}, {"c:\\pics\\knob.png", 16}, {"a/b/knob.png", 12}, {"knob", 4},
    {"img/knob.png", 12}, {"", 0}, {"rgb.png", 7}};
constexpr double kKnobName = 10000, kKnobWindowsPath = 10001, kKnobFolders = 10002,
                 kKnobStem = 10003, kKnobFullName = 10004, kEmptyName = 10005, kRgbName = 10006;

class ImageTestProgram : public testing_support::BareProgram {
 public:
  ImageTestProgram() : BareProgram(4096, kImageLiterals, 7) {
    for (const char* name : kPngFixtures) data_.push_back(readFixture(name));
    data_.push_back(readFixture("rgba.png"));
    for (size_t i = 0; i < std::size(kPngFixtures); ++i)
      table_.push_back({int32_t(i + 1), kPngFixtures[i], data_[i].data(), data_[i].size()});
    table_.push_back({kKnobNumber, "img/knob.png", data_.back().data(), data_.back().size()});
    table_.push_back({-1, nullptr, nullptr, 0});
    embeddedFiles = table_.data();
    embeddedFileCount = int32_t(table_.size());
    gfxContext = &context;
    context.beginFrame(*this, 16, 12, 1.0);
  }
  ~ImageTestProgram() override { gfxContext = nullptr; }

  jsfx::GfxContext context;
  std::vector<std::vector<unsigned char>> data_;
  std::vector<jsfx::EmbeddedFile> table_;
};

}  // namespace gfxtest
