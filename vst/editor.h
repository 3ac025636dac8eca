#pragma once
// jsfx::vst3::Editor: the plug-in's VST3 editor view on Linux. It embeds one View (a child
// window of the host's "X11EmbedWindowID" window) and drives it from the run loop of the
// host's IPlugFrame: the frame timer and the window connection's file descriptor, both
// withdrawn before the window closes. Without such a run loop it refuses to attach. It keeps
// the size rules of the editor (a minimum from the effect's own size, the host's content
// scale) and resizes through the host's frame, or by itself when the host refuses.
//
// Life: Controller::createView makes it (editorCreated); attached opens the window
// (editorFrameAttached); removed closes it, remembering its size (editorClosed); the last
// release destroys it (editorReleased). Threads: the host's user-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "window/window.h"

namespace jsfx::vst3 {

class Controller;
class RunLoopLink;
class View;

class Editor final : public Steinberg::Vst::EditorView,
                     public Steinberg::IPlugViewContentScaleSupport {
 public:
  using ConnectionOpener = std::function<std::unique_ptr<window::Connection>(std::string* error)>;

  // The view rectangle becomes {0, 0, width, height}, raised to the minimum size. Tests open
  // their own window connections; the default is the platform's.
  Editor(Controller* controller, Steinberg::int32 width, Steinberg::int32 height,
         ConnectionOpener opener = &window::Connection::open);

  // IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultTrue; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
  // IPlugViewContentScaleSupport
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;
  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return EditorView::addRef(); }
  Steinberg::uint32 PLUGIN_API release() override { return EditorView::release(); }

  // Asks the host for a new size (at least the minimum); without a frame, or when the host
  // refuses, the editor resizes itself.
  void requestResize(Steinberg::int32 width, Steinberg::int32 height);
  Steinberg::int32 minimumWidth() const;
  Steinberg::int32 minimumHeight() const;
  // The open view, null while closed.
  View* view() const { return view_.get(); }

 protected:
  ~Editor() override;

 private:
  bool open(void* parent, Steinberg::Linux::IRunLoop* loop);
  void close();
  void onTimer();
  void onReadable();

  Controller* controller_;  // the SDK base holds a reference
  ConnectionOpener opener_;
  std::unique_ptr<window::Connection> connection_;
  std::unique_ptr<View> view_;
  std::unique_ptr<RunLoopLink> runLoop_;
};

}  // namespace jsfx::vst3
