// Editor: attaching to the host's window and run loop, and the size rules.

#include "vst/editor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "vst/controller.h"
#include "vst/editor_size.h"
#include "vst/plugin_definition.h"
#include "vst/run_loop_link.h"
#include "vst/view.h"

namespace jsfx::vst3 {

using namespace Steinberg;

// Embeds the plug-in's window in the host's X11 parent and drives it from the frame's run loop.
// attached opens a window connection and a View, then registers a timer and a file-descriptor
// watch; close saves the size to the controller and tears these down in the reverse order. Minimum
// sizes come from the effect's gfx size and the controller's content scale, which
// setContentScaleFactor updates before it rescales the current size. Host calls that may allocate
// catch std::bad_alloc and return a result code instead.
Editor::Editor(Controller* controller, int32 width, int32 height, ConnectionOpener opener)
    : EditorView(controller), controller_(controller), opener_(std::move(opener)) {
  rect = ViewRect(0, 0, std::max(minimumWidth(), width), std::max(minimumHeight(), height));
}

Editor::~Editor() {
  // Closes first, so the controller gets the size and editorClosed before editorReleased.
  close();
  controller_->editorReleased(this);
}

int32 Editor::minimumWidth() const {
  return minimumEditorSize(pluginDefinition().descriptor().gfxWidth, kLargestMinimumWidth,
                           controller_->contentScale);
}

int32 Editor::minimumHeight() const {
  return minimumEditorSize(pluginDefinition().descriptor().gfxHeight, kLargestMinimumHeight,
                           controller_->contentScale);
}

tresult PLUGIN_API Editor::queryInterface(const TUID iid, void** obj) {
  // Hands out the content-scale interface itself and adds the reference that the caller now holds;
  // all other ids go to the base.
  if (obj != nullptr && FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport::iid)) {
    addRef();
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
    return kResultOk;
  }
  return EditorView::queryInterface(iid, obj);
}

tresult PLUGIN_API Editor::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                   : kResultFalse;
}

tresult PLUGIN_API Editor::attached(void* parent, FIDString type) {
  // Refuses a second attach while a view exists, a null parent, and any platform type other than
  // X11EmbedWindowID.
  if (isPlatformTypeSupported(type) != kResultTrue || parent == nullptr || view_) return kResultFalse;
  // Everything the view does runs from the frame's run loop; without one it cannot live.
  Linux::IRunLoop* loop = RunLoopLink::fromFrame(plugFrame);
  if (loop == nullptr) return kResultFalse;
  bool opened = false;
  try {
    opened = open(parent, loop);
  } catch (const std::bad_alloc&) {
    // An allocation failure counts as a failed open.
    close();
  }
  // fromFrame's reference is released whether or not the open worked.
  loop->release();
  if (!opened) return kResultFalse;
  EditorView::attached(parent, type);
  // Only a successful open reaches the base and the controller.
  controller_->editorFrameAttached(this, plugFrame);
  return kResultOk;
}

bool Editor::open(void* parent, Linux::IRunLoop* loop) {
  std::string error;
  connection_ = opener_(&error);
  if (!connection_) return false;
  // An X11EmbedWindowID handle is the window's number carried in the pointer.
  const auto handle = window::NativeHandle(reinterpret_cast<uintptr_t>(parent));
  view_ = View::create(*controller_, *connection_, handle, rect.getWidth(), rect.getHeight(),
                       &error);
  runLoop_ = std::make_unique<RunLoopLink>(loop);
  const uint32_t interval = View::frameIntervalMs(pluginDefinition().descriptor().fps);
  // A missing view, or a timer that will not start, undoes the setup in reverse order.
  if (!view_ || !runLoop_->startTimer(interval, [this] { onTimer(); })) {
    runLoop_.reset();
    view_.reset();
    connection_.reset();
    return false;
  }
  runLoop_->watch(connection_->fileDescriptor(), [this] { onReadable(); });
  // Drawn once right away instead of waiting for the first tick.
  view_->draw();
  return true;
}

// The run loop's calls come from the host: nothing may leave them as an exception. A frame
// that runs out of memory is simply tried again at the next tick.
void Editor::onTimer() {
  if (!view_) return;
  if (connection_->broken()) {  // the display went away: nothing will arrive or show
    // Stops watching the dead descriptor; the timer keeps firing but returns here at once.
    runLoop_->unwatch();
    return;
  }
  try {
    view_->onTimer();
  } catch (const std::bad_alloc&) {
  }
}

void Editor::onReadable() {
  if (!view_ || connection_->broken()) return;
  try {
    connection_->dispatchEvents();
  } catch (const std::bad_alloc&) {
  }
}

tresult PLUGIN_API Editor::removed() {
  close();
  return EditorView::removed();
}

void Editor::close() {
  if (!view_) return;
  // A new editor opens at the size this one had.
  controller_->editorWidth = rect.getWidth();
  controller_->editorHeight = rect.getHeight();
  controller_->editorClosed(this);
  runLoop_.reset();  // withdrawn before the window goes
  view_.reset();
  connection_.reset();
}

tresult PLUGIN_API Editor::onSize(ViewRect* newSize) {
  // The base records the new rectangle first; the view follows only while it is open.
  const tresult result = EditorView::onSize(newSize);
  try {
    if (view_ != nullptr && newSize != nullptr)
      view_->setViewSize(newSize->getWidth(), newSize->getHeight());
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return result;
}

tresult PLUGIN_API Editor::checkSizeConstraint(ViewRect* r) {
  if (r == nullptr) return kInvalidArgument;
  // Only grows the rectangle to the minimum from its left/top edge; larger sizes pass unchanged,
  // and the answer is always kResultTrue.
  if (r->getWidth() < minimumWidth()) r->right = r->left + minimumWidth();
  if (r->getHeight() < minimumHeight()) r->bottom = r->top + minimumHeight();
  return kResultTrue;
}

void Editor::requestResize(int32 width, int32 height) {
  ViewRect wanted(0, 0, std::max(minimumWidth(), width), std::max(minimumHeight(), height));
  // When the host accepts, nothing more happens here; otherwise onSize applies the size directly.
  if (plugFrame != nullptr && plugFrame->resizeView(this, &wanted) == kResultOk) return;
  onSize(&wanted);
}

tresult PLUGIN_API Editor::setContentScaleFactor(ScaleFactor factor) {
  const double s = clampContentScale(double(factor));
  const double old = controller_->contentScale;
  // Changes of 0.001 or less are ignored.
  if (std::fabs(s - old) <= 0.001) return kResultOk;
  controller_->contentScale = s;
  // Scales the current size by new over old; for example, 800 px going from 1.0 to 1.5 asks for
  // 1200.
  const auto w = int32(std::lround(rect.getWidth() * s / old));
  const auto h = int32(std::lround(rect.getHeight() * s / old));
  try {
    requestResize(w, h);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

}  // namespace jsfx::vst3
