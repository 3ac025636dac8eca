#pragma once
// jsfx::vst3::View: the editor's window and the effect's interface running in it. Its frame
// timer (runFrame) writes the mouse, modifiers, wheel and zoom into the program, runs @gfx on
// the user-interface thread without the instance lock, carries out what @gfx asked for (base
// size, zoom, the maker's web page, the reference-track chooser), brackets user gestures with
// undo snapshots, passes the effect's slider changes to the host through the controller and
// shows the rows of the frame buffer that changed. When nothing changes @gfx runs about ten
// times a second. The input side (mouse, wheel, keys, drops, the pop-up menu) is in
// view_input.cpp.
//
// Threads: user-interface thread only (the host's run loop calls the timer and delivers the
// window's events). A menu runs a modal loop inside a frame; a frame never starts while
// another runs, and a drop that arrives meanwhile is shown by the next frame. The chooser is a
// program of its own that the frame timer polls; its answer reaches the effect between frames,
// as a drop does.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "window/window.h"

namespace jsfx::vst3 {

class Controller;
class ProgramLauncher;
class ReferenceTrackChooser;
class Shared;

class View final : public window::EventSink {
 public:
  // A view in a new child window of parent; null with a message when the window cannot be
  // made.
  static std::unique_ptr<View> create(Controller& controller, window::Connection& connection,
                                      window::NativeHandle parent, int width, int height,
                                      std::string* error);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The frame timer's interval for an effect's frame rate (0 means 30 per second, at most 120).
  static uint32_t frameIntervalMs(int32_t fps);

  // One tick of the frame timer: the window's queued events, the chooser's answer, then one
  // frame.
  void onTimer();
  // One frame (see the class comment).
  void runFrame();
  // Shows the whole last frame again (the window lost its pixels); black before any frame.
  void draw();
  void setViewSize(int width, int height);
  // The hash of everything outside the effect that can change what @gfx draws.
  uint64_t inputHash(int width, int height, double scale);

  // window::EventSink: input recorded for the next frame (view_input.cpp).
  void handleEvent(const window::Event& event) override;
  // gfx_showmenu's pop-up at (x, y) in frame-buffer pixels: the chosen item's number or 0.
  int showGfxMenu(const char* menu, int x, int y);

  // Tests start programs through their own launcher.
  void setProgramLauncher(ProgramLauncher* launcher) { launcher_ = launcher; }
  // Whether the reference-track chooser is open.
  bool choosingTracks() const { return chooser_ != nullptr; }
  window::Window& nativeWindow() { return *window_; }

  // ---- members ----
  Controller& controller;
  std::shared_ptr<Shared> sharedState;
  bool needsCopy = true;
  double mouseX = -1, mouseY = -1;  // view points from the top-left corner; -1 outside
  double wheelAccumulator = 0;      // 120 per notch since the last frame
  int32_t heldButtons = 0;          // left 1, right 2, middle 64
  int32_t pressedLatch = 0;         // presses no frame has shown yet
  int32_t buttonsShown = 0;         // the buttons in the last frame's mouse_cap
  bool keySeen = false;             // a key event arrived since the last frame
  bool gestureActive = false;       // a user gesture is open (snapshot taken at its start)
  double backingScale = 1.0;        // pixels per view point of the current frame
  std::vector<uint32_t> pixelCopy;  // the last frame, copyWidth x copyHeight, rows packed
  int32_t copyWidth = 0, copyHeight = 0;
  int32_t unchangedFrames = 0;
  int32_t idleSkips = 0;
  uint64_t lastInputHash = 0;

 private:
  View(Controller& controller, window::Connection& connection);

  // Mouse position from a window position.
  void setMousePosition(double x, double y);
  // The frame's modifier keys as mouse_cap bits.
  int32_t mouseCapModifiers() const;
  void onMouseDown(const window::Event& event);
  void onMouseUp(const window::Event& event);
  void onMouseMove(const window::Event& event);
  void onMouseExit();
  // A press that a grab or a menu took away: it ends as if released and leaves no trace, so
  // the next frame ends the open gestures.
  void cancelPress();
  void onWheel(const window::Event& event);
  void onKey(const window::Event& event);
  // The code a key event stands for in the held-key set: a release ends what its key's press
  // began, whatever the modifiers are by then.
  int32_t heldKeyCode(const window::Event& event, int32_t code, bool down);
  void onFocusOut();
  void onDrop(const window::Event& event);

  // Frame steps.
  // The buttons the next frame shows in mouse_cap. A press shorter than a frame still shows
  // (from pressedLatch). A button the last frame showed down and pressed again since was let go
  // in between: the next frame shows it up and the frame after shows the new press, so that
  // the effect sees every click.
  int32_t buttonsForFrame() const;
  void handleRequests();
  // The chooser's answer, once the user has given it, becomes the dropped-file list.
  void takeChosenTracks();
  void endGestureAndSync();
  // Compares the frame buffer with pixelCopy row by row, copying changed rows; collects them.
  bool copyChangedRows();
  void presentChangedRows();

  window::Connection& connection_;
  std::unique_ptr<window::Window> window_;
  ProgramLauncher* launcher_;
  std::unique_ptr<ReferenceTrackChooser> chooser_;  // open while the user chooses
  std::vector<std::pair<int, int>> changedRuns_;  // [first, end) rows of the last copy
  bool copyResized_ = false;
  bool frameRunning_ = false;  // inside runFrame: ticks and drop frames wait
  bool dropWaiting_ = false;   // files dropped during a frame or chosen: the next tick shows them
  // The code each held key's press gave, by the platform's key code; its release ends that
  // code even when Shift or the layout changed in between.
  std::unordered_map<uint32_t, int32_t> keyPressCodes_;
  // The last keys passed on to the host, to know them when it hands them back.
  struct PassedKey {
    bool down;
    uint32_t nativeKey, time, modifiers;
  };
  static constexpr size_t kPassedKeysKept = 8;
  PassedKey passedKeys_[kPassedKeysKept] = {};
  size_t nextPassedKey_ = 0;
  void passKeyOn(const window::Event& event);
  bool isEchoOfPassedKey(const window::Event& event);
};

// JSFX_VIEW_TRACE: read once per process; any value, empty included, switches it on.
bool viewTraceEnabled();
// The steady clock in milliseconds.
double nowMilliseconds();

}  // namespace jsfx::vst3
