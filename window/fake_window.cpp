// The display-less window backend of the tests.

#include "window/fake_window.h"

#include <algorithm>

namespace window {

// Handles count up from the owner's nextHandle, so each window gets a distinct one. The screen is
// sized in size_t and starts all zero.
FakeWindow::FakeWindow(FakeConnection& owner, int width, int height, EventSink& sink,
                       bool isPopup, int x, int y)
    : handle(owner.nextHandle++),
      popup(isPopup),
      screenX(x),
      screenY(y),
      screen(size_t(width) * size_t(height), 0u),
      owner_(owner),
      width_(width),
      height_(height),
      sink_(sink) {
  // Registers itself so that lastPopup and the tests see it; the destructor removes it again.
  owner_.windows.push_back(this);
}

FakeWindow::~FakeWindow() {
  auto& list = owner_.windows;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FakeWindow::setSize(int width, int height) {
  width_ = width;
  height_ = height;
  // Resizing discards what was presented: every pixel goes back to 0.
  screen.assign(size_t(width) * size_t(height), 0u);
}

void FakeWindow::present(const draw::BitmapView& pixels, int firstRow, int rowCount) {
  ++presentCalls;
  // Rows outside the window or the bitmap are skipped, and columns are clipped to the narrower of
  // the two. Only rows actually copied are counted, each with alpha forced to 0xFF.
  const int columns = std::min(pixels.width, width_);
  for (int y = firstRow; y < firstRow + rowCount; ++y) {
    if (y < 0 || y >= height_ || y >= pixels.height) continue;
    ++presentedRows;
    for (int x = 0; x < columns; ++x)
      screen[size_t(y) * size_t(width_) + size_t(x)] = pixels.row(y)[x] | 0xFF000000u;
  }
}

std::unique_ptr<Window> FakeConnection::createChild(NativeHandle, int width, int height,
                                                    EventSink& sink, std::string*) {
  return std::make_unique<FakeWindow>(*this, width, height, sink, false, 0, 0);
}

std::unique_ptr<Window> FakeConnection::createPopup(int x, int y, int width, int height,
                                                    EventSink& sink, bool, std::string* error) {
  // Imitates a backend that cannot open a pop-up; the error is written only when a place for it is
  // given.
  if (refusePopups) {
    if (error != nullptr) *error = "refused";
    return nullptr;
  }
  return std::make_unique<FakeWindow>(*this, width, height, sink, true, x, y);
}

FakeWindow* FakeConnection::lastPopup() const {
  // Searches newest first, so the most recently created live pop-up wins.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if ((*it)->popup) return *it;
  return nullptr;
}

}  // namespace window
