// View: construction, the frame loop and showing the frame buffer.

#include "vst/view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "jsfx/gfx/gfx_context.h"
#include "jsfx/numbers.h"
#include "jsfx/shared_value.h"
#include "sys/environment.h"
#include "vst/controller.h"
#include "vst/plugin_definition.h"
#include "vst/shared.h"
#include "vst/window_requests.h"

namespace jsfx::vst3 {
namespace {

// Used when the effect gives no positive frame rate.
constexpr int kDefaultFps = 30;
constexpr int kMaxFps = 120;

// Trace counters, shared by every view; touched only on the user-interface thread.
double traceStartMs = -1;
// Static totals over the whole process, summed across views, printed by the trace lines.
double gfxTotalMs = 0;
int32_t gfxRuns = 0;
double drawTotalMs = 0;
int32_t draws = 0;

int effectFps() {
  const int fps = pluginDefinition().descriptor().fps;
  // Example: fps 0 gives 30, fps 200 gives 120.
  return std::min(fps > 0 ? fps : kDefaultFps, kMaxFps);
}

uint64_t mixHash(uint64_t h, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Mixes the value's exact bit pattern, so 0.0 and -0.0 hash differently and any change of bits
  // counts as a change.
  return (h ^ bits) * 0x100000001B3ull;
}

// A variable of the effect found by name, or null when the effect has none.
double* variable(Program& program, const char* name) { return program.findVariable(name); }

// Restores a flag when the scope ends, however it ends.
class FlagScope {
 public:
  // The flag is set on entry and set back to false on exit, even on an early return.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

bool viewTraceEnabled() {
  // The static local reads the environment once, on first call.
  static const bool enabled = sys::environmentVariableSet("JSFX_VIEW_TRACE");
  return enabled;
}

double nowMilliseconds() {
  using namespace std::chrono;
  // The steady clock is used so intervals do not jump when the wall clock is changed.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

uint32_t View::frameIntervalMs(int32_t fps) {
  if (fps <= 0) fps = kDefaultFps;
  if (fps > kMaxFps) fps = kMaxFps;
  // Example: 30 fps gives 33 ms, 120 fps gives 8 ms.
  return uint32_t(std::max(1, 1000 / fps));
}

View::View(Controller& owner, window::Connection& connection)
    : controller(owner),
      sharedState(owner.shared()),
      connection_(connection),
      launcher_(&systemProgramLauncher()) {}

std::unique_ptr<View> View::create(Controller& controller, window::Connection& connection,
                                   window::NativeHandle parent, int width, int height,
                                   std::string* error) {
  std::unique_ptr<View> view(new View(controller, connection));
  // The view itself is passed as the event sink, so the window's events reach handleEvent.
  view->window_ = connection.createChild(parent, width, height, *view, error);
  if (!view->window_) return nullptr;
  if (view->sharedState)
    view->sharedState->gfx.menuCallback = [raw = view.get()](const char* menu, int x, int y) {
      return raw->showGfxMenu(menu, x, y);
    };
  return view;
}

View::~View() {
  // traceStartMs is set only by the first traced frame, so a view that never traced prints
  // nothing.
  if (viewTraceEnabled() && traceStartMs >= 0) {
    const double elapsed = nowMilliseconds() - traceStartMs;
    if (elapsed > 0)
      std::fprintf(stderr, "window %.2f ms per second (@gfx runs %d, draws %d, over %.0f ms)\n",
                   (gfxTotalMs + drawTotalMs) * 1000 / elapsed, gfxRuns, draws, elapsed);
  }
  if (sharedState) {
    sharedState->gfx.menuCallback = nullptr;
    sharedState->program().flushGmem();
  }
}

void View::onTimer() {
  // Events come first so this tick's frame sees their input, and the chooser's answer before the
  // frame so its files show this tick.
  connection_.dispatchEvents();
  takeChosenTracks();
  runFrame();
}

void View::takeChosenTracks() {
  // Never while @gfx runs (a menu's loop): it may be reading the dropped files.
  if (!chooser_ || frameRunning_) return;
  // An empty optional means the user is still choosing; the chooser stays open.
  std::optional<std::vector<std::string>> chosen = chooser_->poll();
  if (!chosen) return;
  // The chooser is dropped before the cancel check, so a cancelled one also frees the way for the
  // next request.
  chooser_.reset();
  if (chosen->empty() || !sharedState) return;  // cancelled: the list stays as it was
  sharedState->gfx.droppedFiles = std::move(*chosen);
  dropWaiting_ = true;
}

void View::setViewSize(int width, int height) {
  // An unchanged size neither resizes nor redraws.
  if (width == window_->width() && height == window_->height()) return;
  window_->setSize(width, height);
  draw();
}

uint64_t View::inputHash(int width, int height, double scale) {
  uint64_t h = 0x14650FB0739D0383ull;
  h = mixHash(h, mouseX);
  h = mixHash(h, mouseY);
  h = mixHash(h, wheelAccumulator);
  h = mixHash(h, double(heldButtons));
  h = mixHash(h, double(pressedLatch));
  h = mixHash(h, keySeen ? 1.0 : 0.0);
  h = mixHash(h, double(width));
  h = mixHash(h, double(height));
  h = mixHash(h, scale);
  h = mixHash(h, controller.uiZoom());
  if (sharedState) {
    Program& program = sharedState->program();
    // Every slider variable is hashed, so a slider moved from outside @gfx wakes an idle view.
    for (int n = 1; n <= Program::kSliderCount; ++n)
      h = mixHash(h, loadShared(program.sliderVariable(n)));
  }
  return h;
}

void View::runFrame() {
  // A modal loop inside @gfx (menu, chooser) dispatches events and may tick again.
  if (frameRunning_) return;
  // No frame runs while rateChangeInit is nonzero.
  if (!sharedState || sharedState->rateChangeInit.load() != 0) return;
  Program& program = sharedState->program();
  GfxContext& gfx = sharedState->gfx;

  const double frameScale = window_->scaleFactor();
  // With gfx_ext_retina set the backing scale is the window scale rounded, at least 1: 1.5 gives
  // 2, 0.8 gives 1.
  backingScale = loadShared(program.gfx_ext_retina) > 0 ? std::max(std::round(frameScale), 1.0)
                                                         : 1.0;
  // Example: a 400 x 300 window at backing scale 2 gives an 800 x 600 frame.
  const int w = int(std::lround(window_->width() * backingScale));
  const int h = int(std::lround(window_->height() * backingScale));
  if (w < 1 || h < 1) return;

  // Idle throttle: an unchanged picture with unchanged input runs every divisor-th tick. Buttons
  // that differ from what the effect saw last run the next tick, whatever the hash says: the
  // release after a click shorter than a frame leaves the same hash as the idle frames before.
  const int divisor = std::max(1, effectFps() / 10);
  const int32_t buttons = buttonsForFrame();
  // Throttling starts only after three frames in a row drew nothing new.
  if (!dropWaiting_ && unchangedFrames >= 3 && buttons == buttonsShown &&
      inputHash(w, h, backingScale) == lastInputHash) {
    idleSkips += 1;
    if (idleSkips < divisor) return;
  }
  idleSkips = 0;
  dropWaiting_ = false;
  FlagScope running(frameRunning_);

  // A mouse outside the window (-1) becomes -2 at backing scale 2.
  storeShared(program.mouse_x, std::floor(backingScale * mouseX));
  storeShared(program.mouse_y, std::floor(backingScale * mouseY));
  const int32_t cap = buttons | mouseCapModifiers();
  storeShared(program.mouse_cap, double(cap));
  const bool trace = viewTraceEnabled();
  if (trace && (heldButtons | pressedLatch) != 0)
    std::fprintf(stderr, "frame cap %g at %g %g\n", double(cap), loadShared(program.mouse_x),
                 loadShared(program.mouse_y));

  controller.applyPendingEditState();
  // A gesture opens on any button, wheel movement or key; the snapshot is refreshed before @gfx
  // runs, so it holds the state from before the gesture.
  if (((heldButtons | pressedLatch) != 0 || !(wheelAccumulator == 0) || keySeen) &&
      !gestureActive) {
    controller.refreshCurrentSnapshot();
    gestureActive = true;
  }
  keySeen = false;
  // Latch bits survive only for buttons the last frame showed down. Example: shown 1, released and
  // pressed again (held 1, latch 1): this frame shows 0 and keeps latch 1; the next frame shows 1
  // and then clears the latch.
  pressedLatch &= buttonsShown;  // a press held back for the frame after this one's release
  buttonsShown = buttons;
  // The wheel movement is added to whatever the effect left in mouse_wheel.
  storeShared(program.mouse_wheel, loadShared(program.mouse_wheel) + wheelAccumulator);
  wheelAccumulator = 0;

  if (double* v = variable(program, "gfx_host_resize")) storeShared(*v, 1.0);
  if (double* v = variable(program, "gfx_zoom"))
    storeShared(*v, controller.uiZoom() * controller.contentScale);
  if (double* v = variable(program, "gfx_zoom_os")) storeShared(*v, controller.contentScale);

  double t0 = 0;
  if (trace) {
    t0 = nowMilliseconds();
    if (traceStartMs < 0) traceStartMs = t0;
  }
  // beginFrame and endFrame bracket @gfx each frame it runs.
  gfx.beginFrame(program, w, h, backingScale);
  program.onGfx();
  gfx.endFrame();

  // Requests are read after @gfx so what it set this frame is acted on now.
  handleRequests();
  endGestureAndSync();

  bool changed = false;
  // When @gfx did not clear the frame buffer, the frame counts as unchanged without comparing
  // rows.
  if (gfx.framebufferCleared) {
    changed = copyChangedRows();
    unchangedFrames = changed ? 0 : unchangedFrames + 1;
  } else {
    unchangedFrames += 1;
  }
  // The hash is taken after @gfx, so slider changes @gfx made itself are already in it when the
  // next tick compares.
  lastInputHash = inputHash(w, h, backingScale);

  if (trace) {
    gfxTotalMs += nowMilliseconds() - t0;
    gfxRuns += 1;
    // Averages are printed every 60 traced runs.
    if (gfxRuns % 60 == 0)
      std::fprintf(stderr, "@gfx %.2f ms, draw %.2f ms (avg over %d / %d)\n",
                   gfxTotalMs / gfxRuns, draws > 0 ? drawTotalMs / draws : 0.0, gfxRuns, draws);
  }
  if (changed) presentChangedRows();
}

int32_t View::buttonsForFrame() const {
  return (heldButtons | pressedLatch) & ~(buttonsShown & pressedLatch);
}

void View::handleRequests() {
  Program& program = sharedState->program();
  // Base sizes apply only when positive and are not reset, so they are passed on every frame.
  if (double* v = variable(program, "gfx_base_w"); v != nullptr && loadShared(*v) > 0)
    controller.setBaseWidth(loadShared(*v));
  if (double* v = variable(program, "gfx_base_h"); v != nullptr && loadShared(*v) > 0)
    controller.setBaseHeight(loadShared(*v));
  // The request is reset to 0 before use, so each request zooms once.
  if (double* v = variable(program, "gfx_zoom_req"); v != nullptr && loadShared(*v) > 0) {
    const double zoom = loadShared(*v);
    storeShared(*v, 0.0);
    controller.setUiZoom(zoom);
  }
  // Any nonzero value, negative included, opens the page once and is reset.
  if (double* v = variable(program, "gfx_site_req"); v != nullptr && !(loadShared(*v) == 0)) {
    storeShared(*v, 0.0);
    openMakerWebSite(*launcher_);
  }
  if (double* v = variable(program, "gfx_open_req"); v != nullptr && !(loadShared(*v) == 0)) {
    // A value above 1.5 asks for a folder: 2 chooses a folder, 1 chooses files.
    const bool folderMode = loadShared(*v) > 1.5;
    storeShared(*v, 0.0);
    // One chooser at a time: a request while the user is choosing already is dropped.
    if (!chooser_) chooser_ = ReferenceTrackChooser::open(folderMode, *launcher_);
  }
}

void View::endGestureAndSync() {
  Program& program = sharedState->program();
  // 0x43 is bits 1, 2 and 64, the left, right and middle buttons of mouse_cap.
  const bool anyButton = (toIntSaturated(loadShared(program.mouse_cap)) & 0x43) != 0;
  // A gesture ends on the first frame with no button down, so a wheel or key gesture opens and
  // commits in the same frame; while one is open changes are always synced.
  if (gestureActive && !anyButton) {
    controller.commitEditState();
    gestureActive = false;
    controller.syncSliderChanges(true);
  } else if (gestureActive) {
    controller.syncSliderChanges(true);
  } else {
    controller.syncSliderChanges(program.stateDirty.load() != 0);
  }
}

bool View::copyChangedRows() {
  const GfxContext& gfx = sharedState->gfx;
  const int fw = gfx.framebufferWidth(), fh = gfx.framebufferHeight();
  const int span = gfx.framebufferRowSpan();
  const uint32_t* bits = gfx.framebufferBits();
  changedRuns_.clear();
  copyResized_ = false;
  bool changed = false;
  // A new size or missing buffer reallocates the copy as zeros and counts the whole frame as
  // changed; with no buffer nothing is compared.
  if (fw != copyWidth || fh != copyHeight || bits == nullptr) {
    copyWidth = fw;
    copyHeight = fh;
    // Negative sizes clamp to 0, giving an empty copy.
    pixelCopy.assign(size_t(std::max(fw, 0)) * size_t(std::max(fh, 0)), 0u);
    copyResized_ = true;
    changed = true;
    if (bits == nullptr) return true;
  }
  const size_t rowBytes = size_t(fw) * sizeof(uint32_t);
  for (int y = 0; y < fh; ++y) {
    // Source rows are span pixels apart, copy rows are packed at fw.
    const uint32_t* source = bits + size_t(y) * size_t(span);
    uint32_t* copy = pixelCopy.data() + size_t(y) * size_t(fw);
    if (std::memcmp(source, copy, rowBytes) == 0) continue;
    std::memcpy(copy, source, rowBytes);
    changed = true;
    // Adjacent changed rows merge into one run: rows 3, 4, 5 and 9 give [3, 6) and [9, 10).
    if (!changedRuns_.empty() && changedRuns_.back().second == y)
      changedRuns_.back().second = y + 1;
    else
      changedRuns_.emplace_back(y, y + 1);
  }
  return changed;
}

void View::presentChangedRows() {
  needsCopy = false;
  // After a resize only a whole redraw shows the frame; the runs are then ignored.
  if (copyResized_) {
    draw();
    return;
  }
  const double t0 = viewTraceEnabled() ? nowMilliseconds() : 0;
  const draw::BitmapView pixels{pixelCopy.data(), copyWidth, copyHeight, copyWidth};
  // Each run is shown by its first row and its row count.
  for (const auto& run : changedRuns_) window_->present(pixels, run.first, run.second - run.first);
  if (viewTraceEnabled()) {
    drawTotalMs += nowMilliseconds() - t0;
    draws += 1;
  }
}

void View::draw() {
  const double t0 = viewTraceEnabled() ? nowMilliseconds() : 0;
  // Before any frame has been copied, the window is filled at its own size.
  if (copyWidth < 1 || copyHeight < 1 || pixelCopy.empty()) {
    // Nothing drawn yet: the window shows opaque black.
    const int w = window_->width(), h = window_->height();
    std::vector<uint32_t> black(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0u);
    window_->present(draw::BitmapView{black.data(), w, h, w}, 0, h);
    return;
  }
  const draw::BitmapView pixels{pixelCopy.data(), copyWidth, copyHeight, copyWidth};
  window_->present(pixels, 0, copyHeight);
  // needsCopy is cleared only when a real frame was shown, not for the black fill.
  needsCopy = false;
  if (viewTraceEnabled()) {
    drawTotalMs += nowMilliseconds() - t0;
    draws += 1;
  }
}

}  // namespace jsfx::vst3
