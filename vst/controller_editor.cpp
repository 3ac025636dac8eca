// Controller: making the editor, and the editor's size and zoom, which outlast it.

#include <cmath>
#include <cstring>
#include <new>

#include "vst/controller.h"
#include "vst/editor.h"
#include "vst/editor_size.h"
#include "vst/plugin_definition.h"
#include "vst/ui_scale.h"

namespace jsfx::vst3 {

using namespace Steinberg;

namespace {

// Sizes the editor in pixels as base size × zoom × content scale, and keeps that result in
// editorWidth/editorHeight so that the next editor opens at the last size. createView uses a
// remembered size as it stands and reads the stored zoom only when there is none. setUiZoom clamps
// the zoom, caches it, writes it to the zoom file, resizes any open editor and records the new
// size. setBaseWidth and setBaseHeight change the base and then reapply the current zoom through
// setUiZoom.
const char* effectName() { return pluginDefinition().descriptor().name; }

}  // namespace

IPlugView* PLUGIN_API Controller::createView(FIDString name) {
  // Only the editor view type is made, and only once shared state exists; any other request gets
  // null.
  if (name == nullptr || std::strcmp(name, Vst::ViewType::kEditor) != 0 || !sharedState)
    return nullptr;
  try {
    // A remembered size is used as it is; the zoom file is read only without one.
    const double zoom = editorWidth > 0 ? 1.0 : readUiScale(effectName());
    const auto width = editorWidth > 0
                           ? editorWidth
                           : int32_t(std::lround(baseEditorWidth() * zoom * contentScale));
    const auto height = editorHeight > 0
                            ? editorHeight
                            : int32_t(std::lround(baseEditorHeight() * zoom * contentScale));
    auto* editor = new Editor(this, width, height);
    // Registers the editor as the active one before the host gets it; editorCreated closes any
    // earlier active editor first.
    editorCreated(editor);
    return editor;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t Controller::baseEditorWidth() const {
  return baseEditorSize(baseWidthOverride, pluginDefinition().descriptor().gfxWidth,
                        kDefaultEditorWidth);
}

int32_t Controller::baseEditorHeight() const {
  return baseEditorSize(baseHeightOverride, pluginDefinition().descriptor().gfxHeight,
                        kDefaultEditorHeight);
}

double Controller::uiZoom() {
  // A cache at zero or below counts as unread, so the zoom file is read on the first call and not
  // again once a positive value is held.
  if (uiZoomCache <= 0) uiZoomCache = readUiScale(effectName());
  return uiZoomCache;
}

void Controller::setUiZoom(double zoom) {
  const double z = clampUiZoom(zoom);
  uiZoomCache = z;
  const auto w = int32_t(std::lround(baseEditorWidth() * z * contentScale));
  const auto h = int32_t(std::lround(baseEditorHeight() * z * contentScale));
  writeUiScale(effectName(), z);  // a failed write keeps the zoom for this controller's life
  // With no open editor only the remembered size changes, and createView uses it next time.
  if (activeEditor != nullptr) activeEditor->requestResize(w, h);
  editorWidth = w;
  editorHeight = h;
}

void Controller::setBaseWidth(double width) {
  const double rounded = std::round(width);
  // Values outside 100..1e6 after rounding are ignored, and so is NaN, because both comparisons
  // fail; so is a value equal to the current base. For example, 99.6 rounds to 100 and is
  // accepted.
  if (!(rounded >= 100 && rounded <= 1e6) || int32_t(rounded) == baseEditorWidth()) return;
  baseWidthOverride = int32_t(rounded);
  // Reapplies the current zoom so that the pixel size follows the new base.
  setUiZoom(uiZoom());
}

void Controller::setBaseHeight(double height) {
  const double rounded = std::round(height);
  if (!(rounded >= 100 && rounded <= 1e6) || int32_t(rounded) == baseEditorHeight()) return;
  baseHeightOverride = int32_t(rounded);
  setUiZoom(uiZoom());
}

}  // namespace jsfx::vst3
