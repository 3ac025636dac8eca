#pragma once
// The user at ZAMP's own interface: the editor opened in a host window on a private Xvfb
// server, the Depth knob dragged through the server. Each drag is a finished gesture, so the
// plug-in records an undo snapshot and announces its key on "Edit state", as a host records
// an undo step.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "host/editor_window.h"
#include "host/plugin.h"
#include "host/x11_client.h"
#include "tests/support/private_x_server.h"

namespace bundle_bench {

constexpr Steinberg::Vst::ParamID kDepthId = 1;
constexpr Steinberg::Vst::ParamID kEditStateId = 1001;
constexpr double kEditStateSteps = 65535.0;

inline int32_t editStateKey(double normalized) {
  return int32_t(std::lround(normalized * kEditStateSteps));
}

// One private X server for the whole run, started at the first use; $DISPLAY points at it.
inline testing_support::PrivateXServer& privateXServer() {
  static testing_support::PrivateXServer server;
  return server;
}

class EditorUser {
 public:
  explicit EditorUser(vsthost::Plugin& plugin) : plugin_(plugin) {}

  bool open(std::string* error) {
    editor_ = vsthost::EditorWindow::open(plugin_, error);
    if (!editor_) return false;
    child_ = client_.firstChild(editor_->parentWindow());
    if (child_ == 0) *error = "the editor has no window";
    return child_ != 0;
  }
  void close() {
    editor_.reset();
    child_ = 0;
  }
  // The host's loop with the editor's timers, for about `ms` milliseconds.
  void runFor(int ms) { runUntil([] { return false; }, ms); }

  // Drags Depth up by 40 pixels (20 %) and lets go; the key the plug-in announced on "Edit
  // state", or -1 when the drag did not become an undo step.
  int32_t dragDepthUp() {
    const size_t mark = plugin_.handler().edits().size();
    const double before = plugin_.controller()->getParamNormalized(kDepthId);
    client_.motion(child_, kDepthX, kDepthY, 0);
    client_.press(child_, kDepthX, kDepthY);
    // The knob follows the mouse from where a frame first saw it held: creep up a pixel at a
    // time until the host hears of a change, then make the rest of the drag.
    for (int up = 1; up <= 15 && performed(kDepthId, mark) < 0; ++up) {
      client_.motion(child_, kDepthX, kDepthY - up, vsthost::kButton1Held);
      runUntil([&] { return performed(kDepthId, mark) >= 0; }, 100);
    }
    client_.motion(child_, kDepthX, kDepthY - kDragUp, vsthost::kButton1Held);
    runUntil([&] { return performed(kDepthId, mark) > before + 0.15; });
    client_.release(child_, kDepthX, kDepthY - kDragUp);
    if (!runUntil([&] { return performed(kEditStateId, mark) >= 0; })) return -1;
    return editStateKey(performed(kEditStateId, mark));
  }

 private:
  // ZAMP's interface at 100 %: the Depth knob's centre, and a drag that moves Depth by half
  // a percent per pixel.
  static constexpr int kDepthX = 90, kDepthY = 100, kDragUp = 40;

  // The last value the host was sent for `id` since edit number `mark`; -1 for none.
  double performed(Steinberg::Vst::ParamID id, size_t mark) const {
    const auto edits = plugin_.handler().edits();
    double value = -1;
    for (size_t i = mark; i < edits.size(); ++i)
      if (edits[i].kind == vsthost::ComponentHandler::Kind::Perform && edits[i].id == id)
        value = edits[i].normalized;
    return value;
  }
  // The bound only limits how long a failing drag waits.
  bool runUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    return plugin_.host().runLoop().runUntil(
        [&] {
          client_.process();
          return done();
        },
        timeoutMs);
  }

  vsthost::Plugin& plugin_;
  vsthost::X11Client client_;
  std::unique_ptr<vsthost::EditorWindow> editor_;
  vsthost::XWindow child_ = 0;
};

}  // namespace bundle_bench
