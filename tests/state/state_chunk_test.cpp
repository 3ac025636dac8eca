// The "JSFXVST3" chunk as a format contract: a hand-built fixture, what loads and what is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "vst/state_chunk.h"

namespace {

using jsfx::vst3::SliderValue;
using testing_support::ByteStream;

// Appends v as four bytes, least significant first.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
// Appends the bit pattern of d as eight bytes, least significant first, so NaN and -0.0 keep their
// exact bits.
void put64(std::string& s, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Built byte by byte, independent of the encoder: 31 sliders and a 100-byte blob.
struct Fixture {
  std::string bytes;
  // Used to cut the bytes inside and just before each field.
  std::vector<size_t> fieldEnds;  // offsets at which each field ends
  // Layout: 8-byte magic, version, pair count, then per pair a 4-byte number and an 8-byte value,
  // then blob length, blob bytes and an optional bypass word.
  Fixture(uint32_t version = 1, int pairs = 31, bool withBypass = true, uint32_t bypass = 1) {
    bytes = "JSFXVST3";
    fieldEnds.push_back(bytes.size());
    put32(bytes, version);
    fieldEnds.push_back(bytes.size());
    put32(bytes, uint32_t(pairs));
    fieldEnds.push_back(bytes.size());
    for (int n = 1; n <= pairs; ++n) {
      put32(bytes, uint32_t(n));
      fieldEnds.push_back(bytes.size());
      put64(bytes, n * 0.5);
      fieldEnds.push_back(bytes.size());
    }
    put32(bytes, 100);
    fieldEnds.push_back(bytes.size());
    for (int i = 0; i < 100; ++i) bytes += char(i);
    fieldEnds.push_back(bytes.size());
    if (withBypass) {
      put32(bytes, bypass);
      fieldEnds.push_back(bytes.size());
    }
  }
};

bool read(const std::string& bytes, std::vector<SliderValue>& sliders, std::string& blob,
          bool* bypass) {
  ByteStream stream(bytes);
  return jsfx::vst3::readStateChunk(&stream, sliders, blob, bypass);
}

TEST(StateChunk, FixtureLoads) {
  Fixture f;
  // 8 + 4 + 4 + 31 * 12 + 4 + 100 + 4 = 496.
  ASSERT_EQ(f.bytes.size(), 496u);
  std::vector<SliderValue> sliders;
  std::string blob;
  bool bypass = false;
  ASSERT_TRUE(read(f.bytes, sliders, blob, &bypass));
  ASSERT_EQ(sliders.size(), 31u);
  EXPECT_EQ(sliders[30].number, 31);
  // Slider 31 holds 31 * 0.5.
  EXPECT_EQ(sliders[30].value, 15.5);
  ASSERT_EQ(blob.size(), 100u);
  EXPECT_EQ(blob[99], char(99));
  EXPECT_TRUE(bypass);
}

// The encoder must produce version 1 and a bypass word of 1 for true, matching the fixture
// exactly.
TEST(StateChunk, EncoderWritesTheFixtureBytes) {
  Fixture f;
  std::vector<SliderValue> sliders;
  for (int n = 1; n <= 31; ++n) sliders.push_back({n, n * 0.5});
  std::string blob;
  for (int i = 0; i < 100; ++i) blob += char(i);
  ByteStream out;
  ASSERT_TRUE(jsfx::vst3::writeStateChunk(&out, sliders, blob, true));
  EXPECT_EQ(out.data, f.bytes);
}

TEST(StateChunk, AcceptedVariants) {
  const struct {
    Fixture fixture;
    bool bypass;
  } cases[] = {
      {Fixture(2), true},                 // a later version loads
      {Fixture(1, 31, false), false},     // no bypass word: not bypassed
      {Fixture(1, 31, true, 7), true},    // any nonzero word bypasses
      {Fixture(1, 31, true, 0), false},
      {Fixture(1, 0), true},              // no sliders at all
  };
  for (const auto& c : cases) {
    std::vector<SliderValue> sliders;
    std::string blob;
    // The flag starts opposite to the expected result, so each case proves the read wrote it.
    bool bypass = !c.bypass;
    EXPECT_TRUE(read(c.fixture.bytes, sliders, blob, &bypass));
    EXPECT_EQ(bypass, c.bypass);
  }
  // A partial bypass word counts as missing.
  Fixture partial(1, 31, false);
  // Two bytes are fewer than the four a bypass word needs.
  partial.bytes += "\x01\x00";
  std::vector<SliderValue> sliders;
  std::string blob;
  bool bypass = true;
  EXPECT_TRUE(read(partial.bytes, sliders, blob, &bypass));
  EXPECT_FALSE(bypass);
}

// Every refused input must leave the caller's slider list, blob and bypass flag untouched.
TEST(StateChunk, RefusalTableChangesNothing) {
  std::vector<std::string> refused;
  Fixture f;
  for (size_t end : f.fieldEnds)  // truncated inside every required field, and just before it
    if (end < f.bytes.size() - 4) {
      refused.push_back(f.bytes.substr(0, end - 1));
      if (end > 4) refused.push_back(f.bytes.substr(0, end - 4));
    }
  std::string badMagic = f.bytes;
  // Turns the final '3' of the magic into '4'.
  badMagic[7] = '4';
  refused.push_back(badMagic);
  // Version 0 is refused, although versions 1 and 2 load.
  refused.push_back(Fixture(0).bytes);
  std::string tooMany = "JSFXVST3";
  put32(tooMany, 1);
  // 4097 pairs is one more than the reader accepts.
  put32(tooMany, 4097);
  refused.push_back(tooMany);
  std::string tooBig = "JSFXVST3";
  put32(tooBig, 1);
  put32(tooBig, 0);
  // 0x4000001 bytes is one byte over 64 MiB and is refused before the 64 following bytes are read.
  put32(tooBig, 0x4000001);
  tooBig += std::string(64, 'x');
  refused.push_back(tooBig);
  // Keeps the magic, the version and a pair count of 0, then claims exactly 64 MiB; that passes
  // the size limit, but the stream ends after 3 bytes.
  std::string lying = tooBig.substr(0, 16);  // claims 64 MiB, delivers 3 bytes
  put32(lying, 0x4000000);
  lying += "abc";
  refused.push_back(lying);
  refused.push_back("");

  for (const std::string& bytes : refused) {
    std::vector<SliderValue> sliders = {{9, 9.0}};
    std::string blob = "keep";
    bool bypass = true;
    EXPECT_FALSE(read(bytes, sliders, blob, &bypass)) << bytes.size();
    EXPECT_EQ(sliders.size(), 1u);
    EXPECT_EQ(blob, "keep");
    EXPECT_TRUE(bypass);
  }
}

// A stream that answers "ok, 0 bytes" forever must end the read with a refusal rather than a loop,
// and a null stream is refused as well.
TEST(StateChunk, StalledStreamEndsTheRead) {
  ByteStream stream;
  stream.stallForever = true;
  std::vector<SliderValue> sliders;
  std::string blob;
  EXPECT_FALSE(jsfx::vst3::readStateChunk(&stream, sliders, blob, nullptr));
  EXPECT_FALSE(jsfx::vst3::readStateChunk(nullptr, sliders, blob, nullptr));
}

// A full disk (or a host stream that stops taking bytes) must be reported, at every field.
TEST(StateChunk, EveryWriteFailureIsReported) {
  const std::vector<SliderValue> sliders = {{1, 0.5}, {2, -1.0}};
  const std::string blob(40, 'b');
  ByteStream whole;
  ASSERT_TRUE(jsfx::vst3::writeStateChunk(&whole, sliders, blob, false));
  // Each limit from 0 to one byte short of the full chunk stops the stream at a different byte, so
  // every field's write meets a full stream at some point.
  for (size_t limit = 0; limit < whole.data.size(); ++limit) {
    ByteStream out;
    out.writeLimit = limit;
    EXPECT_FALSE(jsfx::vst3::writeStateChunk(&out, sliders, blob, false)) << limit;
  }
}

TEST(StateChunk, ValuesRoundTripBitForBit) {
  // NaN, negative zero, 1e300, the smallest denormal and the number 300 all pass through the
  // encoder unfiltered.
  const std::vector<SliderValue> sliders = {
      {1, std::numeric_limits<double>::quiet_NaN()}, {2, -0.0}, {256, 1e300}, {300, 5e-324}};
  std::string blob("\0\x01\xff", 3);
  ByteStream out;
  ASSERT_TRUE(jsfx::vst3::writeStateChunk(&out, sliders, blob, false));
  std::vector<SliderValue> back;
  std::string blobBack;
  // A null bypass pointer is accepted when the caller does not want the flag.
  ASSERT_TRUE(read(out.data, back, blobBack, nullptr));
  ASSERT_EQ(back.size(), sliders.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].number, sliders[i].number);
    // The values are compared as bits, because NaN never equals itself and -0.0 equals 0.0.
    EXPECT_EQ(std::memcmp(&back[i].value, &sliders[i].value, 8), 0);
  }
  EXPECT_EQ(blobBack, blob);
}

}  // namespace
