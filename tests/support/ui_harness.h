#pragma once
// A headless run of the compressor's drawn interface, shared by the interface tests, the
// frame benchmark and the picture tool: the program with its gfx context driven frame by
// frame the way the editor's view drives it (mouse, buttons, modifiers, wheel and the zoom
// variables written, then beginFrame, @gfx, endFrame), a clock the caller sets, and a log
// of every drawing, text and measuring call of the last frame with the colour and pen it
// was made with.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/effect_entry.h"
#include "effect/linear_vxr_program.h"
#include "font/font.h"
#include "jsfx/effect_instance.h"
#include "tests/support/state_load.h"
#include "jsfx/gfx/gfx_context.h"

namespace testing_support {

// One built-in call of a frame.
struct DrawCall {
  std::string name;  // "gfx_rect", "gfx_drawstr", "gfx_setfont", ...
  std::vector<double> args;
  double red = 0, green = 0, blue = 0, alpha = 0;  // gfx_r, gfx_g, gfx_b, gfx_a
  double x = 0, y = 0;                             // gfx_x, gfx_y
  std::string text;                                // the string of gfx_drawstr and gfx_measurestr
  // The drawing colour as 0xRRGGBB.
  uint32_t rgb() const {
    auto byte = [](double c) { return uint32_t(std::lround(std::fmin(std::fmax(c, 0), 1) * 255)); };
    return byte(red) << 16 | byte(green) << 8 | byte(blue);
  }
};

// What the shell would give the program: the display density (the runtime's scale), the
// editor zoom, whether the host lets the effect size its window, the frame buffer's size
// (0: the base size 496 x 380 times the interface scale), and anti-aliased drawing (gfx_hq,
// on unless JSFX_GFX_EXACT asks for the plain primitives).
struct UiSettings {
  double zoom = 1;
  double density = 1;
  bool hostResize = true;
  int width = 0;
  int height = 0;
  bool highQuality = true;
};

// The modifier bits of mouse_cap.
constexpr int kLeftButton = 1, kRightButton = 2, kControl = 4, kShift = 8;

class UiHarness {
 public:
  explicit UiHarness(UiSettings settings = {})
      : instance(createEffectProgram(), &effectDescriptor()),
        program(static_cast<LinearVXR_Program&>(*instance.program)),
        settings_(settings) {
    program.gfx_hq = settings.highQuality ? 1 : 0;
    instance.setRate(48000, 128);
    instance.init(true);
    program.gfxContext = &context;
    program.clock = [this] { return clockSeconds; };
    context.callObserver = [this](const char* name, int argc, double** args,
                                  const jsfx::Program& p) { record(name, argc, args, p); };
  }
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  // The interface scale the program will compute, and the frame buffer's size.
  double scale() const {
    return (settings_.hostResize && settings_.zoom > 0 ? settings_.zoom : 1) *
           (settings_.density > 1 ? 2 : 1);
  }
  int width() const {
    return settings_.width > 0 ? settings_.width : int(std::lround(496 * scale()));
  }
  int height() const {
    return settings_.height > 0 ? settings_.height : int(std::lround(380 * scale()));
  }
  void setSettings(const UiSettings& settings) { settings_ = settings; }

  // One frame, frameSeconds after the last one.
  void frame() {
    clockSeconds += frameSeconds;
    calls.clear();
    program.mouse_x = mouseX;
    program.mouse_y = mouseY;
    program.mouse_cap = buttons | modifiers;
    program.mouse_wheel += wheel;
    wheel = 0;
    program.gfx_host_resize = settings_.hostResize ? 1 : 0;
    program.gfx_zoom = settings_.zoom;
    program.gfx_zoom_os = 1;
    context.beginFrame(program, width(), height(), settings_.density);
    program.onGfx();
    context.endFrame();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }

  // Gestures, each ending with one frame. Coordinates are frame-buffer pixels.
  void moveTo(double x, double y) {
    mouseX = x;
    mouseY = y;
    frame();
  }
  void pressAt(double x, double y) {
    mouseX = x;
    mouseY = y;
    buttons |= kLeftButton;
    frame();
  }
  void release() {
    buttons &= ~kLeftButton;
    frame();
  }
  void clickAt(double x, double y) {
    pressAt(x, y);
    release();
  }
  // Moves with the button held in steps of at most 10 pixels, one frame each.
  void dragBy(double dx, double dy) {
    const int steps = int(std::ceil(std::fmax(std::fabs(dx), std::fabs(dy)) / 10));
    const double x0 = mouseX, y0 = mouseY;
    for (int i = 1; i <= steps; ++i) moveTo(x0 + dx * i / steps, y0 + dy * i / steps);
  }
  void turnWheel(double units) {
    wheel += units;
    frame();
  }

  // Queues the characters of a UTF-8 text as the view delivers typed keys: one code point
  // each, for the next frame's gfx_getchar.
  void queueText(const std::string& text) {
    for (size_t pos = 0; pos < text.size();)
      context.pushChar(int(font::decodeUtf8(text.data(), text.size(), &pos)));
  }

  double slider(int n) const { return program.sliderVariable(n); }
  void setSlider(int n, double v) { instance.setSlider(n, v, true); }
  void loadState(const std::string& bytes) {
    testing_support::loadStateAsTheShellDoes(instance, program, bytes);
  }

  // The text of a string handle ("" when it names none).
  std::string text(double handle) const {
    jsfx::StringAccess access(&program);
    const std::string* s = program.readString(handle);
    return s ? *s : std::string();
  }

  uint32_t pixel(int x, int y) const {
    return context.framebufferBits()[size_t(y) * size_t(context.framebufferRowSpan()) + size_t(x)] &
           0xFFFFFF;
  }
  std::vector<DrawCall> named(const std::string& name) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  // The drawn (not measured) texts of the last frame, in order.
  std::vector<std::string> drawnTexts() const {
    std::vector<std::string> out;
    for (const DrawCall& c : calls)
      if (c.name == "gfx_drawstr") out.push_back(c.text);
    return out;
  }
  const DrawCall* drawnText(const std::string& text) const {
    for (const DrawCall& c : calls)
      if (c.name == "gfx_drawstr" && c.text == text) return &c;
    return nullptr;
  }
  // Slider numbers marked by slider_automate since the last call, and the marks cleared.
  std::vector<int> takeAutomated() {
    std::vector<int> out;
    for (int word = 0; word < 4; ++word) {
      const uint64_t bits = program.automateMask[word].exchange(0);
      for (int bit = 0; bit < 64; ++bit)
        if (bits >> bit & 1) out.push_back(word * 64 + bit + 1);
    }
    return out;
  }

  // Before the instance, so that they outlive the program: its end may still do bank work,
  // reading the clock, while it points at the context.
  jsfx::GfxContext context;
  double clockSeconds = 1000;
  jsfx::EffectInstance instance;
  LinearVXR_Program& program;
  double frameSeconds = 1.0 / 30;
  double mouseX = -1, mouseY = -1;
  int buttons = 0, modifiers = 0;
  double wheel = 0;
  std::vector<DrawCall> calls;  // of the last frame

 private:
  void record(const char* name, int argc, double** args, const jsfx::Program& p) {
    DrawCall c;
    c.name = name;
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i] ? *args[i] : 0.0);
    c.red = p.gfx_r;
    c.green = p.gfx_g;
    c.blue = p.gfx_b;
    c.alpha = p.gfx_a;
    c.x = p.gfx_x;
    c.y = p.gfx_y;
    if ((c.name == "gfx_drawstr" || c.name == "gfx_measurestr") && argc > 0) {
      jsfx::StringAccess access(&p);
      if (const std::string* s = p.readString(*args[0])) c.text = *s;
    }
    calls.push_back(std::move(c));
  }

  UiSettings settings_;
};

}  // namespace testing_support
