#pragma once
// jsfx::vst3::Controller: the VST3 edit controller. It registers one parameter per slider plus
// "Bypass" and "Edit state", converts between plain and normalized values with the same slider
// table as the processor, and finds the instance's Shared object when the processor announces
// it with the message "jsfx.shared". It follows the processor's state chunk, passes the slider
// changes the program makes itself on to the host, keeps the host's undo in step with the
// effect through "Edit state" and reports latency changes, on a 30 ms run-loop timer.
//
// Threads: every call arrives on the host's user-interface thread, so members need no lock.

#include <memory>
#include <vector>

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vst/controller_sync.h"
#include "vst/run_loop_timer.h"
#include "vst/slider_param.h"

namespace jsfx::vst3 {

class Editor;
class Shared;

class Controller : public Steinberg::Vst::EditControllerEx1, private EditTarget {
 public:
  static constexpr uint32_t kTimerIntervalMs = 30;

  Controller();
  static Steinberg::FUnknown* createInstance(void* context);

  // IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;
  // IConnectionPoint
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;
  // IEditController
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue normalized,
                                                      Steinberg::Vst::String128 text) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::TChar* text,
                                                      Steinberg::Vst::ParamValue& normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
      Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(
      Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plain) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  // The editor for the view name "editor" once the shared object is known, else null.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  // IUnitInfo: the root unit, which every parameter belongs to; an index outside the units
  // is refused.
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                            Steinberg::Vst::UnitInfo& info) override;

  // ---- state, undo and timer (controller_state.cpp) ----
  // The timer's work: a pending recall, a latency change, and the program's slider changes
  // while no editor is open.
  void onTimer();
  void syncSliderChanges(bool fromEditor);
  // Recalls the snapshot the host asked for through "Edit state".
  void applyPendingEditState();
  // A user gesture starts: the current key's snapshot becomes the state before it.
  void refreshCurrentSnapshot();
  // A user gesture ended: a changed state becomes a new undo key, announced to the host.
  void commitEditState();

  // Editor life, told by the editor: made by createView, attached to the host's frame, closed,
  // destroyed. Only an attached editor counts as open; a destroyed one is forgotten even when
  // it was never attached or closed.
  void editorCreated(Editor* editor);
  void editorFrameAttached(Editor* editor, Steinberg::IPlugFrame* frame);
  void editorClosed(Editor* editor);
  void editorReleased(Editor* editor);
  bool editorOpen() const { return activeEditor != nullptr && editorAttached_; }

  // ---- editor size and zoom (controller_editor.cpp); they outlast the editor ----
  // The effect's base editor size: its override, else its own size, else 640 x 480.
  int32_t baseEditorWidth() const;
  int32_t baseEditorHeight() const;
  // The zoom, read from the effect's zoom file the first time.
  double uiZoom();
  // Sets the zoom (clamped to 0.5..2), writes the zoom file and resizes the editor to the
  // base size times zoom times the content scale (remembered for the next editor too).
  void setUiZoom(double zoom);
  // The effect asks for a base size (ignored below 100 or when unchanged).
  void setBaseWidth(double width);
  void setBaseHeight(double height);

  // The record of a slider number, or null.
  const SliderParam* findSliderParam(int32_t number) const;
  // The record whose texts parameter id shows and reads: a slider's, or the records of
  // "Bypass" and "Edit state"; null for any other id.
  const SliderParam* findTextParam(Steinberg::Vst::ParamID id) const;
  // A copy of the shared object (empty until "jsfx.shared" arrived).
  std::shared_ptr<Shared> shared() const { return sharedState; }

  // ---- members ----
  std::shared_ptr<Shared> sharedState;
  std::vector<SliderParam> sliderParams;
  EditSync editSync;
  Editor* activeEditor = nullptr;  // not owning; the editor made last by createView
  int32_t editorWidth = 0;         // the last editor's size in pixels, 0 for none
  int32_t editorHeight = 0;
  int32_t baseHeightOverride = 0;  // base size asked for by the effect, 0 for none
  int32_t baseWidthOverride = 0;
  double uiZoomCache = 0;          // 0 until first read
  double contentScale = 1.0;       // the host's content scale factor

 protected:
  ~Controller() override;

 private:
  void registerParameters();

  // EditTarget: the slider table, the controller's own values and the host's handler.
  int32_t sliderRecordCount() const override;
  int32_t sliderNumberAt(int32_t index) const override;
  double normalizedAt(int32_t index, double plain) const override;
  bool holdsHostValue(int32_t index, double plain, double normalized) const override;
  double parameterValue(uint32_t id) override;
  void setParameterQuietly(uint32_t id, double normalized) override;
  Steinberg::Vst::IComponentHandler* componentHandler() override;

  bool editorAttached_ = false;
  // Last member: destroyed first, so no tick reaches a half-destroyed controller.
  std::unique_ptr<RunLoopTimer> timer_;
};

}  // namespace jsfx::vst3
