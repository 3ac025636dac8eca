#pragma once
// A window backend without a display, for tests: windows keep what was presented as their
// "screen" and count the rows sent; tests deliver events themselves and script the steps of
// modal loops.

#include <functional>
#include <vector>

#include "window/window.h"

namespace window {

class FakeConnection;

class FakeWindow final : public Window {
 public:
  FakeWindow(FakeConnection& owner, int width, int height, EventSink& sink, bool popup, int x,
             int y);
  ~FakeWindow() override;

  NativeHandle nativeHandle() const override { return handle; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  double scaleFactor() const override { return 1.0; }
  void setSize(int width, int height) override;
  void present(const draw::BitmapView& pixels, int firstRow, int rowCount) override;
  void setCursor(Cursor c) override { cursor = c; }
  void takeFocus() override { focused = true; }
  void passKeyToParent(const Event& keyEvent) override { passedKeys.push_back(keyEvent); }
  void screenPosition(int* x, int* y) override {
    *x = screenX;
    *y = screenY;
  }
  bool startFileDrag(const std::string& path, int) override {
    if (refuseDrags) return false;
    draggedFiles.push_back(path);
    return true;
  }

  // Delivers an event as the platform would.
  void send(const Event& event) { sink_.handleEvent(event); }
  uint32_t pixel(int x, int y) const { return screen[size_t(y) * size_t(width_) + size_t(x)]; }

  NativeHandle handle;
  bool popup;
  int screenX, screenY;
  std::vector<uint32_t> screen;  // width x height, what was presented (0 before)
  int presentCalls = 0;
  int presentedRows = 0;
  Cursor cursor = Cursor::Default;
  bool focused = false;
  std::vector<Event> passedKeys;
  std::vector<std::string> draggedFiles;  // the files of the drags started, in order
  bool refuseDrags = false;               // as when another program holds the pointer

 private:
  FakeConnection& owner_;
  int width_, height_;
  EventSink& sink_;
};

class FakeConnection final : public Connection {
 public:
  int fileDescriptor() const override { return -1; }
  bool broken() const override { return false; }
  void dispatchEvents() override {}
  // One step of a modal loop: runs the test's script (which may send events).
  void waitAndDispatch(int) override {
    ++waits;
    if (onWait) onWait();
  }
  uint32_t modifiers() const override { return heldModifiers; }
  void screenSize(int* width, int* height) override {
    *width = screenWidth;
    *height = screenHeight;
  }
  std::unique_ptr<Window> createChild(NativeHandle parent, int width, int height,
                                      EventSink& sink, std::string* error) override;
  std::unique_ptr<Window> createPopup(int x, int y, int width, int height, EventSink& sink,
                                      bool grabInput, std::string* error) override;

  // Live windows, oldest first.
  std::vector<FakeWindow*> windows;
  FakeWindow* lastPopup() const;
  std::function<void()> onWait;
  int waits = 0;
  uint32_t heldModifiers = 0;
  int screenWidth = 1920, screenHeight = 1080;
  bool refusePopups = false;
  NativeHandle nextHandle = 100;
};

}  // namespace window
