// Controller: following the processor's state, undo through "Edit state", the timer's work and
// the editor's life.

#include <cmath>
#include <new>

#include "sys/clock.h"
#include "jsfx/shared_value.h"
#include "vst/controller.h"
#include "vst/shared.h"
#include "vst/state_chunk.h"

namespace jsfx::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The undo key a normalized "Edit state" value names; -1 for a value that names none.
int32_t editStateKey(ParamValue value) {
  // Keeps the controller's parameters in step with the processor's shared state. Host state loads
  // and parameter sets arrive through setComponentState and setParamNormalized. The timer applies
  // requested undo recalls, reports latency changes and syncs sliders while no editor is open.
  // Commits pass new undo keys to the host through editSync. "Edit state" maps an undo key to key
  // / kEditStateSteps; a requested key is handed over through requestedKey and applied by
  // applyPendingEditState. The editor-life calls track one active editor, and the EditTarget
  // methods give EditSync the slider table and quiet parameter writes.
  if (!(value >= 0.0 && value <= 1.0)) return -1;
  // Rounds to the nearest step, so a value written as key / kEditStateSteps maps back to exactly
  // that key.
  return static_cast<int32_t>(std::lround(value * kEditStateSteps));
}

}  // namespace

// ---- host calls ----

tresult PLUGIN_API Controller::setComponentState(IBStream* stream) {
  if (stream == nullptr) return kResultFalse;
  try {
    std::vector<SliderValue> sliders;
    std::string serialized;
    bool bypassed = false;
    if (!readStateChunk(stream, sliders, serialized, &bypassed)) return kResultFalse;
    // Edit state is set to the shared current key, not to anything read from the chunk; without
    // shared state it becomes 0.
    const int32_t key = sharedState ? sharedState->currentKey.load() : 0;
    EditControllerEx1::setParamNormalized(kEditStateParamId, key / kEditStateSteps);
    EditControllerEx1::setParamNormalized(kBypassParamId, bypassed ? 1.0 : 0.0);
    for (const SliderValue& slider : sliders)
      if (const SliderParam* param = findSliderParam(slider.number)) {
        // The load sets the parameter itself, so no earlier host value stays pending for this
        // slider.
        editSync.forgetHostChange(slider.number);
        EditControllerEx1::setParamNormalized(static_cast<ParamID>(slider.number),
                                              param->plainToNormalized(slider.value));
      }
    // Quietly passes on any slider value the program now holds that differs from the loaded one,
    // since this is not an editor frame.
    if (sharedState) syncSliderChanges(false);
    // As in applyPendingEditState, the timer's work runs now when no run loop drives it.
    if (timer_) timer_->tickIfUndriven();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

tresult PLUGIN_API Controller::setParamNormalized(ParamID id, ParamValue value) {
  try {
    if (sharedState && id == kEditStateParamId) {
      const int32_t key = editStateKey(value);
      {
        QuickSaveLock lock(*sharedState);
        // An out-of-range value or a key the shared state does not know is refused before anything
        // is requested; the lock covers only the lookup.
        if (key < 0 || !sharedState->knowsKey(key)) return kInvalidArgument;
      }
      // Uses the same requestedKey handoff that the timer reads, then applies it at once.
      sharedState->requestedKey.exchange(key);
      applyPendingEditState();
    }
    // Slider parameter ids are the slider numbers 1 to 256.
    if (sharedState && id >= 1 && id <= 256)
      if (const SliderParam* param = findSliderParam(static_cast<int32_t>(id))) {
        const int32_t number = static_cast<int32_t>(id);
        const double programValue = jsfx::loadShared(sharedState->program().sliderVariable(number));
        // Noted before the base setter runs, so that the next sync can tell this host value apart
        // from a real program change.
        editSync.noteHostChange(number, param->plainToNormalized(programValue), value);
        sharedState->hostValues.noteSlider(number, param->normalizedToPlain(value), programValue);
      }
    if (sharedState && id == kBypassParamId) sharedState->hostValues.noteBypass(value >= 0.5);
    // The base value is set only after all the bookkeeping above.
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    if (timer_) timer_->tickIfUndriven();
    return result;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// ---- the timer's work ----

void Controller::onTimer() {
  try {
    applyPendingEditState();
    if (!sharedState) return;
    // exchange(0) reads and clears the flag, so each latency change is reported once.
    if (sharedState->latencyChanged.exchange(0) != 0)
      if (IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(kLatencyChanged);
    // While editorOpen() is true the timer leaves the slider sync to other callers; otherwise it
    // syncs quietly here.
    if (!editorOpen()) syncSliderChanges(false);
    sharedState->instance.runDeferredWork();
  } catch (const std::bad_alloc&) {
    // The next tick tries again; nothing is half done (each step finishes under its lock).
  }
}

void Controller::syncSliderChanges(bool fromEditor) {
  if (!sharedState) return;
  editSync.syncSliderChanges(*this, sharedState->program(), fromEditor, sys::monotonicSeconds());
  // A host value the program no longer waits for (it shows it, or its interface changed the
  // slider since) is no longer put into saved states either.
  sharedState->hostValues.forgetSlidersIf(
      [this](int32_t number) { return !editSync.hostChange(number).pending; });
}

void Controller::applyPendingEditState() {
  if (!sharedState) return;
  // exchange(-1) takes the request and clears it, so each request is applied at most once; a key
  // that is already current is dropped.
  const int32_t key = sharedState->requestedKey.exchange(-1);
  if (key < 0 || key == sharedState->currentKey.load()) return;
  bool recalled = false;
  {
    QuickSaveLock lock(*sharedState);
    // The recall runs under the same lock that setParamNormalized holds for knowsKey.
    recalled = sharedState->recallSnapshot(key);
  }
  if (!recalled) return;
  // The audio thread waited for the recall itself, not for the file work it implies.
  sharedState->instance.finishStateRead();
  // Drops pending host values, then sets every slider and Edit state from the recalled program and
  // asks the host to re-read them.
  editSync.refreshAfterRecall(*this, sharedState->program(), key);
  // The recall asks for the latency to be reported; without a run loop, do it now.
  if (timer_) timer_->tickIfUndriven();
}

void Controller::refreshCurrentSnapshot() {
  if (!sharedState) return;
  QuickSaveLock lock(*sharedState);
  // Replaces the stored current snapshot; unlike commitEditState, no key comes back and the host
  // is told nothing.
  sharedState->storeCurrentSnapshot(sharedState->captureSnapshot());
}

void Controller::commitEditState() {
  if (!sharedState) return;
  int32_t key = -1;
  {
    QuickSaveLock lock(*sharedState);
    key = sharedState->commitSnapshot(sharedState->captureSnapshot());
  }
  // A negative key means nothing was committed, so nothing is announced.
  if (key >= 0) editSync.announceEditState(*this, key);
}

// ---- editor life ----

void Controller::editorCreated(Editor* editor) {
  // Only one editor is active: an earlier one is closed, which ends its gestures, before the new
  // one takes its place.
  if (activeEditor != nullptr && activeEditor != editor) editorClosed(activeEditor);
  activeEditor = editor;
  // The new editor counts as attached only after editorFrameAttached.
  editorAttached_ = false;
}

void Controller::editorFrameAttached(Editor* editor, IPlugFrame* frame) {
  // Calls for an editor that is not the active one are ignored, so a replaced editor cannot take
  // over or detach the new one's timer frame.
  if (editor == nullptr || editor != activeEditor) return;
  editorAttached_ = true;
  if (timer_) timer_->attachFrame(frame);
}

void Controller::editorClosed(Editor* editor) {
  if (editor == nullptr || editor != activeEditor) return;
  // Gestures end while activeEditor still names the closing editor.
  editSync.closeGestures(*this);
  activeEditor = nullptr;
  editorAttached_ = false;
  if (timer_) timer_->detachFrame();
}

// Releasing goes through closing; a second call finds activeEditor already null and does nothing.
void Controller::editorReleased(Editor* editor) { editorClosed(editor); }

// ---- EditTarget ----

int32_t Controller::sliderRecordCount() const { return static_cast<int32_t>(sliderParams.size()); }

int32_t Controller::sliderNumberAt(int32_t index) const {
  // index is not checked here; it must be below sliderRecordCount().
  return sliderParams[size_t(index)].info->number;
}

double Controller::normalizedAt(int32_t index, double plain) const {
  return sliderParams[size_t(index)].plainToNormalized(plain);
}

bool Controller::holdsHostValue(int32_t index, double plain, double normalized) const {
  return sliderParams[size_t(index)].holdsHostValue(plain, normalized);
}

double Controller::parameterValue(uint32_t id) { return getParamNormalized(id); }

void Controller::setParameterQuietly(uint32_t id, double normalized) {
  // Calls the base setter directly, so none of this class's host-change bookkeeping runs.
  EditControllerEx1::setParamNormalized(id, normalized);
}

IComponentHandler* Controller::componentHandler() { return getComponentHandler(); }

}  // namespace jsfx::vst3
