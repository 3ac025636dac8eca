// Text measuring and drawing at the interface's sizes: the labels of one frame, with an
// outline font (Latin and Cyrillic) and with the 8 x 8 font.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "draw/bitmap.h"
#include "font/font.h"
#include "jsfx/gfx/text_lines.h"

namespace {

// Forty labels, about what one frame of the interface measures and draws.
const std::vector<std::string>& labels(bool cyrillic) {
  static const std::vector<std::string> latin = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 40; ++i) v.push_back("Threshold " + std::to_string(-60 + i) + ".0 dB");
    return v;
  }();
  static const std::vector<std::string> russian = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 40; ++i)
      v.push_back("\xD0\x9F\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3 " + std::to_string(-60 + i) + ",0 \xD0\xB4\xD0\x91");
    return v;
  }();
  return cyrillic ? russian : latin;
}

std::unique_ptr<font::Font> makeFont(font::FontEngine& engine, int pixels) {
  font::FontSpec spec;
  spec.face = "Arial";
  spec.height = -pixels;
  return engine.createFont(spec);
}

void measureLabels(benchmark::State& state) {
  auto engine = font::FontEngine::create();
  auto f = makeFont(*engine, int(state.range(0)));
  const auto& texts = labels(state.range(1) != 0);
  for (auto _ : state) {
    for (const std::string& t : texts) {
      double w = 0, h = 0;
      jsfx::drawTextLines({}, {0, 0, 0, 0}, f.get(), t.data(), t.size(), 0, 0, 0, 0, nullptr, &w,
                          &h);
      benchmark::DoNotOptimize(w);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
// Sizes 13 and 26 pixels (1x and 2x zoom); Latin, Cyrillic.
BENCHMARK(measureLabels)->Args({13, 0})->Args({26, 0})->Args({13, 1});

void drawLabels(benchmark::State& state) {
  auto engine = font::FontEngine::create();
  const int pixels = int(state.range(0));
  auto f = makeFont(*engine, pixels);
  const auto& texts = labels(state.range(1) != 0);
  draw::Bitmap frame;
  frame.resize(1000, 800);
  for (auto _ : state) {
    int y = 0;
    for (const std::string& t : texts) {
      jsfx::drawTextLines(frame.view(), {20, y, 300, y + 2 * pixels}, f.get(), t.data(), t.size(),
                          0xFFE0E0E0, 0, 0.9f, font::kCenter | font::kVerticalCenter, nullptr,
                          nullptr, nullptr);
      y = (y + pixels + 4) % 760;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(drawLabels)->Args({13, 0})->Args({26, 0})->Args({13, 1});

void drawLabels8x8(benchmark::State& state) {
  const auto& texts = labels(false);
  draw::Bitmap frame;
  frame.resize(1000, 800);
  for (auto _ : state) {
    int y = 0;
    for (const std::string& t : texts) {
      jsfx::drawTextLines(frame.view(), {20, y, 0, 0}, nullptr, t.data(), t.size(), 0xFFE0E0E0,
                          0, 1.0f, font::kNoClip, nullptr, nullptr, nullptr);
      y += 10;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(drawLabels8x8);

// A long help text: 5,680 bytes in lines of about seventy characters, using 190 distinct
// characters (printable ASCII, Latin-1 letters and Cyrillic), the kind of text a help page
// measures and draws at once.
const std::string& longText() {
  static const std::string text = [] {
    std::vector<std::string> characters;
    for (char c = 33; c < 127; ++c) characters.push_back(std::string(1, c));
    for (unsigned c = 0xC0; c < 0xE0; ++c)  // Latin-1 letters, two bytes each
      characters.push_back({char(0xC3), char(0x80 + (c - 0xC0))});
    for (unsigned c = 0x410; c < 0x450 && characters.size() < 189; ++c)  // Cyrillic
      characters.push_back({char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))});
    characters.push_back(" ");
    std::string out;
    size_t column = 0;
    for (size_t i = 0; out.size() < 5680; ++i) {
      const std::string& c = characters[(i * 7) % characters.size()];
      if (column >= 70) {
        out += '\n';
        column = 0;
      }
      out += c;
      ++column;
    }
    out.resize(5680);
    return out;
  }();
  return text;
}

// One measure and one draw of the long text into a frame of the interface at zoom 2, with a
// font made just before (its glyph cache empty, as after a zoom change) or one that has drawn
// the text already.
void longTextMeasureAndDraw(benchmark::State& state) {
  auto engine = font::FontEngine::create();
  const int pixels = int(state.range(0));
  const bool warm = state.range(1) != 0;
  const std::string& text = longText();
  draw::Bitmap frame;
  frame.resize(992, 760);
  std::unique_ptr<font::Font> f = makeFont(*engine, pixels);
  auto measureAndDraw = [&] {
    double w = 0, h = 0;
    jsfx::drawTextLines({}, {0, 0, 0, 0}, f.get(), text.data(), text.size(), 0, 0, 0, 0, nullptr,
                        &w, &h);
    benchmark::DoNotOptimize(w);
    jsfx::drawTextLines(frame.view(), {0, 0, 0, 0}, f.get(), text.data(), text.size(),
                        0xFFE0E0E0, 0, 1.0f, font::kNoClip, nullptr, nullptr, nullptr);
    benchmark::ClobberMemory();
  };
  if (warm) measureAndDraw();
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      f = makeFont(*engine, pixels);
      state.ResumeTiming();
    }
    measureAndDraw();
  }
}
BENCHMARK(longTextMeasureAndDraw)
    ->ArgsProduct({{64, 304, 512}, {0, 1}})
    ->ArgNames({"px", "warm"})
    ->Unit(benchmark::kMillisecond);

// Making a slot's font: what a zoom change costs per slot.
void createFont(benchmark::State& state) {
  auto engine = font::FontEngine::create();
  int pixels = 10;
  for (auto _ : state) {
    auto f = makeFont(*engine, pixels);
    benchmark::DoNotOptimize(f.get());
    pixels = pixels == 30 ? 10 : pixels + 1;
  }
}
BENCHMARK(createFont);

}  // namespace

BENCHMARK_MAIN();
