#pragma once
// The gfx probe's processor and controller, made and connected as a host does, and its editor
// attached to a host frame whose run loop the test fires by hand, on the fake window backend.
// The zoom file lives in a temporary preferences folder.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx_probe_program.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/controller/fake_run_loop.h"
#include "tests/controller/recording_handler.h"
#include "tests/runtime/temp_folder.h"
#include "tests/state/shell_fixture.h"
#include "vst/controller.h"
#include "vst/editor.h"
#include "vst/processor.h"
#include "vst/shared.h"
#include "vst/view.h"
#include "window/fake_window.h"
#include "window_events.h"

namespace editor_test {

// The host's side of an attached editor: resizes as asked (or refuses) and lends a run loop.
class HostFrame : public Steinberg::IPlugFrame {
 public:
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                           Steinberg::ViewRect* size) override {
    requests.push_back(*size);
    if (refuse) return Steinberg::kResultFalse;
    view->onSize(size);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (withRunLoop) return loop.queryInterface(iid, obj);
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  testing_support::FakeRunLoop loop;
  bool withRunLoop = true;
  bool refuse = false;
  std::vector<Steinberg::ViewRect> requests;
};

struct EditorFixture {
  EditorFixture() {
    setenv("JSFX_PREFERENCES_DIR", prefs.path().c_str(), 1);
    processor->initialize(&host);
    controller->initialize(&host);
    testing_support::announceShared(*controller, processor->shared->registryId);
    controller->setComponentHandler(&handler);
  }
  ~EditorFixture() {
    if (editor != nullptr) {
      if (attached) editor->removed();
      editor->release();
    }
    controller->setComponentHandler(nullptr);
    controller->terminate();
    controller->release();
    processor->terminate();
    processor->release();
    unsetenv("JSFX_PREFERENCES_DIR");
  }

  jsfx::vst3::Shared& shared() { return *processor->shared; }
  gfx_probe::GfxProbe_Program& program() {
    return static_cast<gfx_probe::GfxProbe_Program&>(shared().program());
  }

  // An editor as createView makes it, on the fake backend, not yet attached.
  jsfx::vst3::Editor* makeEditor(Steinberg::int32 width, Steinberg::int32 height) {
    editor = new jsfx::vst3::Editor(controller, width, height, [this](std::string*) {
      auto made = std::make_unique<window::FakeConnection>();
      connection = made.get();
      return made;
    });
    controller->editorCreated(editor);
    return editor;
  }
  // Makes (when needed) and attaches the editor; when that succeeds, the view exists.
  void open(Steinberg::int32 width = 496, Steinberg::int32 height = 380) {
    if (editor == nullptr) makeEditor(width, height);
    editor->setFrame(&frame);
    attached = editor->attached(reinterpret_cast<void*>(uintptr_t(42)),
                                Steinberg::kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk;
  }
  jsfx::vst3::View& view() { return *editor->view(); }
  window::FakeWindow& window() {
    return static_cast<window::FakeWindow&>(editor->view()->nativeWindow());
  }
  Steinberg::ViewRect size() {
    Steinberg::ViewRect r;
    editor->getSize(&r);
    return r;
  }
  // n ticks of the editor's frame timer.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) frame.loop.fire();
  }
  std::string zoomFile() {
    FILE* f = std::fopen(prefs.file("Gfx Probe-ui-scale.txt").c_str(), "rb");
    if (f == nullptr) return "(none)";
    char text[64] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    return std::string(text, n);
  }

  testing_support::TempFolder prefs;
  Steinberg::Vst::HostApplication host;
  jsfx::vst3::Processor* processor = new jsfx::vst3::Processor();
  jsfx::vst3::Controller* controller = new jsfx::vst3::Controller();
  testing_support::RecordingHandler handler;
  HostFrame frame;
  jsfx::vst3::Editor* editor = nullptr;
  window::FakeConnection* connection = nullptr;  // owned by the open editor
  bool attached = false;
};

}  // namespace editor_test
