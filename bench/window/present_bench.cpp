// One editor frame sent to the X server: the whole picture or a few changed rows, as plain
// image requests or through shared memory, each until the server has drawn it (a round trip).
// The server is a private Xvfb that the benchmark starts itself.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "draw/bitmap.h"
#include "tests/support/private_x_server.h"
#include "window/xcb_image.h"
#include "window/xcb_visual.h"

namespace {

// Holds the benchmark's one X connection; connection stays null when the private server is
// unavailable or the connection fails, and every benchmark checks that before drawing.
struct Display {
  testing_support::PrivateXServer server;
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  Display() {
    if (!server.available()) return;
    connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so it is still disconnected before
    // being dropped.
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      connection = nullptr;
    }
  }
  ~Display() {
    if (connection != nullptr) xcb_disconnect(connection);
  }
  xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data; }
};

// A function-local static: the server and connection are made on the first benchmark that asks and
// shared by all later ones until the program exits.
Display& display() {
  static Display d;
  return d;
}

// A request that has a reply is a round trip: once the reply arrives, the server has handled every
// earlier request. The reply is freed and any error is ignored.
void sync(xcb_connection_t* connection) {
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Arguments: width, height, rows changed (0: all), shared memory (0 or 1).
void BM_PresentFrame(benchmark::State& state) {
  Display& d = display();
  if (d.connection == nullptr) {
    state.SkipWithError(d.server.available() ? "no X connection" : d.server.reason().c_str());
    return;
  }
  const int width = int(state.range(0)), height = int(state.range(1));
  // A rows argument of 0 (or less) means the whole height.
  const int rows = state.range(2) > 0 ? int(state.range(2)) : height;
  const bool shared = state.range(3) != 0;
  if (shared && !window::serverHasSharedMemory(d.connection)) {
    state.SkipWithError("the server offers no shared memory");
    return;
  }
  xcb_screen_t* screen = d.screen();
  const xcb_window_t win = xcb_generate_id(d.connection);
  xcb_create_window(d.connection, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, uint16_t(width),
                    uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                    nullptr);
  xcb_map_window(d.connection, win);
  // Waits until the window is created and mapped, so this setup stays outside the timed loop.
  sync(d.connection);

  draw::Bitmap frame;
  frame.resize(width, height);
  const draw::BitmapView pixels = frame.view();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13);
  const auto visual = window::chooseVisual(
      window::writableVisuals(xcb_get_setup(d.connection), screen), screen->root_visual);
  if (!visual) {
    state.SkipWithError("the screen has no true-colour visual");
    return;
  }
  {
    // Scoped so the uploader is destroyed before its window is.
    window::XcbImageUploader uploader(d.connection, win, screen->root_depth, visual->format,
                                      shared);
    int first = 0;
    for (auto _ : state) {
      uploader.put(pixels, width, first, rows);
      sync(d.connection);
      // Moves the changed band down by rows, wrapping so first + rows never passes height. With
      // height 380 and rows 8, first runs 0, 8, ..., 368, then (368 + 8) % 373 = 3.
      first = rows < height ? (first + rows) % (height - rows + 1) : 0;
    }
    // Checked after the loop: a shared run that fell back to plain requests is reported as skipped
    // instead of being timed as shared memory.
    if (shared && !uploader.usedSharedMemory()) state.SkipWithError("shared memory was refused");
  }
  xcb_destroy_window(d.connection, win);
  sync(d.connection);
  // Counts 4 bytes per source pixel sent: width × rows pixels per iteration.
  state.SetBytesProcessed(int64_t(state.iterations()) * width * rows * 4);
}

BENCHMARK(BM_PresentFrame)
    ->ArgNames({"w", "h", "rows", "shm"})
    ->Args({496, 380, 0, 0})
    ->Args({496, 380, 0, 1})
    ->Args({744, 570, 0, 1})
    ->Args({992, 760, 0, 1})
    ->Args({496, 380, 8, 0})
    ->Unit(benchmark::kMicrosecond);

// One frame's rows converted for the screen, without the server. Argument:
// the screen's depth (24: the usual 8-bit channels, copied; 16: 5-6-5; 30: 10-bit channels).
void BM_WritePixels(benchmark::State& state) {
  // Depth 24 keeps the format's defaults; depth 30 changes only the masks.
  window::PixelFormat format;
  if (state.range(0) == 16) {
    format.bitsPerPixel = 16;
    format.redMask = 0xF800;
    format.greenMask = 0x07E0;
    format.blueMask = 0x001F;
  } else if (state.range(0) == 30) {
    format.redMask = 0x3FF00000;
    format.greenMask = 0x000FFC00;
    format.blueMask = 0x000003FF;
  }
  const window::PixelWriter writer(format);
  const int width = 496, height = 380;
  draw::Bitmap frame;
  frame.resize(width, height);
  const draw::BitmapView pixels = frame.view();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13);
  // One buffer for the whole frame; row y is written at rowBytes(width) × y.
  std::vector<uint8_t> out(format.rowBytes(width) * size_t(height));
  for (auto _ : state) {
    for (int y = 0; y < height; ++y)
      writer.write(pixels.row(y), width, out.data() + format.rowBytes(width) * size_t(y));
    // Keeps the writes from being optimised away.
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

BENCHMARK(BM_WritePixels)
    ->ArgName("depth")
    ->Arg(24)
    ->Arg(16)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
