// The WAV reader on the fixture files and on hostile input, what it refuses to open, and the
// resampler against constant and sine signals.

#include "jsfx/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "sys/files.h"
#include "sys/memory.h"
#include "tests/support/allocation_counter.h"
#include "tests/runtime/temp_folder.h"
#include "wav_fixtures.h"

namespace {

using filestest::fixture;

TEST(WavReader, DecodesEveryFormatToFloatPrecision) {
  for (const filestest::WavFixture& f : filestest::readableFixtures()) {
    SCOPED_TRACE(f.name);
    const std::shared_ptr<jsfx::AudioFile> file = jsfx::loadWavFile(fixture(f.name));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->channels, f.channels);
    EXPECT_EQ(file->sampleRate, f.sampleRate);
    EXPECT_EQ(file->samples, f.samples);
    EXPECT_EQ(file->position, 0u);
  }
  // A 64-bit 0.1 is kept as the nearest 32-bit float.
  EXPECT_EQ(jsfx::loadWavFile(fixture("float64_mono.wav"))->samples[0], 0.100000001490116119384765625);
}

TEST(WavReader, RefusesFilesThatBreakARule) {
  for (const char* name : filestest::kRefusedFixtures)
    EXPECT_EQ(jsfx::loadWavFile(fixture(name)), nullptr) << name;
}

TEST(WavReader, EveryTruncationOfAGoodFileIsRefusedOrReadWithinBounds) {
  const std::shared_ptr<jsfx::AudioFile> whole = jsfx::loadWavFile(fixture("pcm16_stereo.wav"));
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  ASSERT_TRUE(sys::readRegularFile(fixture("pcm16_stereo.wav"), 1 << 20, &bytes, &size));
  for (size_t cut = 0; cut < size; ++cut) {
    // An exactly sized copy, so that AddressSanitizer sees any read past the end.
    std::vector<uint8_t> part(bytes.get(), bytes.get() + cut);
    EXPECT_EQ(jsfx::parseWavFile(part.data(), part.size()), nullptr) << cut;
  }
  EXPECT_EQ(jsfx::parseWavFile(bytes.get(), size)->samples, whole->samples);
}

TEST(WavReader, RefusesMoreThanAHundredMillionSamplesBeforeDecoding) {
  // A mono 16-bit file one frame over the limit, in reserved memory that stays untouched
  // beyond the header: nothing of its 200 MB is decoded or even paged in.
  const uint64_t frames = jsfx::AudioFile::kMaxSamples + 1, dataBytes = frames * 2;
  const size_t size = size_t(44 + dataBytes);
  auto* bytes = static_cast<uint8_t*>(sys::reserveZeroed(size));
  ASSERT_NE(bytes, nullptr);
  auto le32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i)); };
  std::memcpy(bytes, "RIFF", 4);
  std::memcpy(bytes + 8, "WAVEfmt ", 8);
  le32(16, 16);
  const uint8_t format[16] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 2, 0, 16, 0};
  std::memcpy(bytes + 20, format, 16);
  std::memcpy(bytes + 36, "data", 4);
  le32(40, uint32_t(dataBytes));
  const bool refused = jsfx::parseWavFile(bytes, size) == nullptr;
  sys::releaseReserved(bytes, size);
  EXPECT_TRUE(refused);
}

TEST(WavReader, OpensRegularFilesOnlyAndValidUtf8PathsOnly) {
  testing_support::TempFolder folder;
  const std::string good = fixture("pcm16_stereo.wav");
  const std::string fifo = folder.file("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string unicode = folder.file("\xC3\xA9t\xC3\xA9.wav");  // été.wav
  const std::string badUtf8 = folder.file("\xC3\x28.wav");
  const std::string link = folder.file("link.wav");
  for (const std::string& copy : {unicode, badUtf8})
    std::filesystem::copy_file(good, copy);
  std::filesystem::create_symlink(good, link);
  EXPECT_NE(jsfx::loadWavFile(unicode), nullptr);
  EXPECT_NE(jsfx::loadWavFile(link), nullptr);  // a link to a regular file is that file
  EXPECT_EQ(jsfx::loadWavFile(badUtf8), nullptr);
  EXPECT_EQ(jsfx::loadWavFile(fifo), nullptr);  // returns at once instead of waiting
  EXPECT_EQ(jsfx::loadWavFile(folder.path()), nullptr);
  EXPECT_EQ(jsfx::loadWavFile("/dev/zero"), nullptr);
  EXPECT_EQ(jsfx::loadWavFile(folder.file("missing.wav")), nullptr);
  EXPECT_EQ(jsfx::loadWavFile(""), nullptr);
}

TEST(WavReader, RunningOutOfMemoryGivesNoFile) {
  const std::string path = fixture("pcm16_stereo.wav");
  std::shared_ptr<jsfx::AudioFile> file;
  {
    testing_support::FailAllocations fail;
    file = jsfx::loadWavFile(path);
  }
  EXPECT_EQ(file, nullptr);
}

// A file of frames x channels samples from f(frame, channel).
std::unique_ptr<jsfx::AudioFile> makeFile(int channels, int rate, size_t frames,
                                          const std::function<double(size_t, int)>& f) {
  auto file = std::make_unique<jsfx::AudioFile>();
  file->channels = channels;
  file->sampleRate = rate;
  for (size_t n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c) file->samples.push_back(f(n, c));
  return file;
}

TEST(Resampler, KeepsAConstantConstantToTheEnds) {
  for (int rate : {48000, 22050, 96000}) {
    const auto held = makeFile(2, 44100, 1000, [](size_t, int c) { return c ? -0.3 : 0.7; });
    jsfx::AudioFile& file = *held;
    file.position = 5;
    ASSERT_TRUE(file.resample(rate));
    EXPECT_EQ(file.sampleRate, rate);
    EXPECT_EQ(file.position, 0u);
    EXPECT_EQ(file.samples.size(), 2 * size_t(std::ceil(1000.0 * rate / 44100)));
    for (size_t i = 0; i < file.samples.size(); ++i)
      ASSERT_NEAR(file.samples[i], i % 2 ? -0.3 : 0.7, 1e-12) << rate << " " << i;
  }
}

TEST(Resampler, FollowsASineInsideThePassband) {
  // Away from the ends (where taps are missing) the output is the sine at the new rate, within
  // the 32-tap window's passband error (at most 2.1e-4 in these cases).
  struct Case {
    int from, to;
    double hz;
  };
  const Case cases[] = {{44100, 48000, 1000}, {48000, 44100, 3000}, {44100, 22050, 2000}, {22050, 96000, 5000}};
  for (const Case& c : cases) {
    const double w = 2 * M_PI * c.hz;
    const auto held = makeFile(1, c.from, size_t(c.from) / 10,
                                    [&](size_t n, int) { return std::sin(w * double(n) / c.from); });
    jsfx::AudioFile& file = *held;
    ASSERT_TRUE(file.resample(c.to));
    const size_t margin = size_t(std::ceil(20.0 * c.to / c.from)) + 20;
    double worst = 0;
    for (size_t i = margin; i + margin < file.samples.size(); ++i)
      worst = std::max(worst, std::fabs(file.samples[i] - std::sin(w * double(i) / c.to)));
    EXPECT_LT(worst, 5e-4) << c.from << " -> " << c.to;
  }
}

TEST(Resampler, ChangesNothingItCannotDo) {
  const auto heldOne = makeFile(1, 44100, 44100, [](size_t n, int) { return double(n % 7); });
  jsfx::AudioFile& one = *heldOne;
  ASSERT_TRUE(one.resample(48000));
  EXPECT_EQ(one.samples.size(), 48000u);
  struct Case {
    int rate;
    size_t frames;
    int32_t newRate;
  };
  const Case cases[] = {{44100, 10, 0}, {44100, 10, -5}, {44100, 10, 44100}, {44100, 0, 48000},
                        {1, 100, 2147483647}};  // the last would exceed the sample limit
  for (const Case& c : cases) {
    const auto held = makeFile(1, c.rate, c.frames, [](size_t n, int) { return double(n); });
    jsfx::AudioFile& file = *held;
    file.position = 3;
    const std::vector<double> before = file.samples;
    EXPECT_FALSE(file.resample(c.newRate)) << c.newRate;
    EXPECT_EQ(file.samples, before);
    EXPECT_EQ(file.sampleRate, c.rate);
    EXPECT_EQ(file.position, 3u);
  }
}

}  // namespace
