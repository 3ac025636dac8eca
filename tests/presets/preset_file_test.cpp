// The preset file's byte layout and the bounds its reader keeps.

#include <cmath>
#include <limits>

#include "jsfx/builtins/preset_file.h"
#include "preset_fixture.h"

namespace preset_test {
namespace {

// Slot 2 becomes the file "03 Bass.hkpreset": the number is one past the slot and the name is the
// text at gmem[100]; the three values start at gmem[10], and infinity is stored unchanged.
TEST_F(PresetStoreTest, SavedFileHasMagicLittleEndianCountAndDoubles) {
  g[10] = 1.5;
  g[11] = -2.0;
  g[12] = std::numeric_limits<double>::infinity();
  putName(100, "Bass");
  ASSERT_EQ(call(jsfx::preset_save, program.get(), {2, 10, 3, 100, 64}), 1.0);

  // Eight magic bytes, a 4-byte little-endian count, then each double's IEEE 754 bits lowest byte
  // first, so 1.5 ends in F8 3F.
  const std::vector<uint8_t> expected = {
      'H', 'L', 'V', 'K', 'P', 'R', 'E', '1',           // magic, no terminator
      0x03, 0x00, 0x00, 0x00,                           // count
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,   // 1.5
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,   // -2.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F};  // +infinity
  EXPECT_EQ(readBytes(folder() / "03 Bass.hkpreset"), expected);
}

struct ReadCase {
  const char* what;
  std::vector<uint8_t> bytes;
  // How many values the caller has room for.
  uint32_t maximum;
  std::vector<double> expected;  // the values stored, in order
};

// Appends bytes too few to form a whole double.
std::vector<uint8_t> withTail(std::vector<uint8_t> bytes, size_t extra) {
  bytes.insert(bytes.end(), extra, 0x11);
  return bytes;
}

TEST(PresetFileReader, KeepsWithinTheDataAndTheCallersRoom) {
  const std::vector<uint8_t> goodHeaderOnly = presetBytes(2, {});
  std::vector<uint8_t> lowerMagic = presetBytes(1, {4.0});
  lowerMagic[0] = 'h';
  // The read count is the smallest of the header's count, the whole doubles present and the
  // maximum; a wrong magic or a header shorter than 12 bytes reads nothing, and even the largest
  // count is held to the one value actually there.
  const ReadCase cases[] = {
      {"whole file", presetBytes(3, {1, 2, 3}), 8, {1, 2, 3}},
      {"count above the values held", presetBytes(10, {1, 2, 3, 4}), 16, {1, 2, 3, 4}},
      {"count above the maximum", presetBytes(5, {1, 2, 3, 4, 5}), 2, {1, 2}},
      {"values beyond the count ignored", presetBytes(1, {7, 8}), 8, {7}},
      {"trailing partial value", withTail(presetBytes(3, {1, 2}), 5), 8, {1, 2}},
      {"count zero", presetBytes(0, {1}), 8, {}},
      {"maximum zero", presetBytes(1, {1}), 0, {}},
      {"wrong magic", lowerMagic, 8, {}},
      {"header cut in the count", {goodHeaderOnly.begin(), goodHeaderOnly.begin() + 11}, 8, {}},
      {"magic only", {goodHeaderOnly.begin(), goodHeaderOnly.begin() + 8}, 8, {}},
      {"empty", {}, 8, {}},
      {"count 0xFFFFFFFF", presetBytes(0xFFFFFFFFu, {9}), 4, {9}},
  };
  for (const ReadCase& c : cases) {
    // The guard at index maximum, and every slot past the count read, must stay -1: the reader
    // writes nothing else.
    std::vector<double> room(c.maximum + 1, -1.0);  // one guard value past the maximum
    jsfx::PresetMemorySource source(c.bytes.data(), c.bytes.size());
    const uint32_t read = jsfx::readPresetValues(source, room.data(), c.maximum);
    ASSERT_EQ(read, c.expected.size()) << c.what;
    for (size_t i = 0; i < room.size(); ++i)
      EXPECT_EQ(room[i], i < read ? c.expected[i] : -1.0) << c.what << " at " << i;
  }
}

TEST(PresetFileReader, ReadsValuesSpanningSeveralBufferChunks) {
  // 1300 values are 10400 bytes after the 12-byte header; halves of integers are exact in a
  // double, so the comparison can be exact.
  std::vector<double> values(1300);
  for (size_t i = 0; i < values.size(); ++i) values[i] = double(i) * 0.5;
  const std::vector<uint8_t> bytes = presetBytes(uint32_t(values.size()), values);
  std::vector<double> room(values.size());
  jsfx::PresetMemorySource source(bytes.data(), bytes.size());
  ASSERT_EQ(jsfx::readPresetValues(source, room.data(), uint32_t(room.size())), values.size());
  EXPECT_EQ(room, values);
}

}  // namespace
}  // namespace preset_test
