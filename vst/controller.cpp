// Controller: parameter registration and conversions, and the link to the Shared object.

#include "vst/controller.h"

#include <cstring>
#include <new>
#include <string>

#include "base/source/fstring.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "vst/instance_registry.h"
#include "vst/sdk/utf.h"
#include "vst/shared.h"

namespace jsfx::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// String128 holds 128 UTF-16 units including the terminator, so at most 127 characters fit.
constexpr int32 kTextUnits = 128;

// Parameter texts are widened byte by byte (at most 127 characters), as hosts show them.
void widen(const std::string& text, String128 out) {
  UString(out, kTextUnits).fromAscii(text.c_str());
}

// Bypass and Edit state show and read their texts as a list slider and a stepped slider do,
// so that every text reads back to its value: "Off" / "On", and the undo key as a number.
const SliderInfo kBypassText = {static_cast<int32_t>(kBypassParamId), "", 0, 0, 1, 1, "",
                                "Off\tOn", "Bypass", 0};
// A stepped range from 0 to kEditStateSteps with step 1, so the undo key formats and parses as an
// integer.
const SliderInfo kEditStateText = {static_cast<int32_t>(kEditStateParamId), "", 0, 0,
                                   kEditStateSteps, 1, "", nullptr, "Edit state", 0};

}  // namespace

Controller::Controller() = default;

Controller::~Controller() = default;

FUnknown* Controller::createInstance(void*) {
  // The cast picks one base so the returned FUnknown pointer is unambiguous under multiple
  // inheritance.
  return static_cast<IEditController*>(new Controller());
}

tresult PLUGIN_API Controller::initialize(FUnknown* context) {
  // A failure of the base class is returned as is, before any member is built.
  const tresult base = EditControllerEx1::initialize(context);
  if (base != kResultOk) return base;
  try {
    // The slider table is built first because registerParameters reads it.
    sliderParams = buildSliderParams();
    registerParameters();
    addUnit(new Unit(u"Root", kRootUnitId, kNoParentUnitId, kNoProgramListId));
    // The timer's callback captures this; terminate resets the timer before anything it uses.
    timer_ = std::make_unique<RunLoopTimer>([this] { onTimer(); }, kTimerIntervalMs);
    timer_->useHostContext(context);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

void Controller::registerParameters() {
  // Clearing first means a repeated call does not register the same ids twice.
  parameters.removeAll();
  for (const SliderParam& param : sliderParams) {
    ParameterInfo info{};
    std::string units;
    const std::string title = sliderTitle(param, &units);
    // The parameter id is the slider number, which lets findSliderParam take an id cast to
    // int32_t.
    info.id = static_cast<ParamID>(param.info->number);
    widen(title, info.title);
    widen(title, info.shortTitle);
    widen(units, info.units);
    info.stepCount = param.stepCount;
    info.defaultNormalizedValue = param.plainToNormalized(param.info->defaultValue);
    info.unitId = kRootUnitId;
    // Only sliders with enum names are flagged as lists.
    info.flags = ParameterInfo::kCanAutomate | (param.enumNames.empty() ? 0 : ParameterInfo::kIsList);
    parameters.addParameter(new Parameter(info));
  }
  parameters.addParameter(u"Bypass", nullptr, 1, 0.0,
                          ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, kBypassParamId,
                          kRootUnitId, nullptr);
  // Flags 0: unlike Bypass, Edit state is not automatable.
  parameters.addParameter(u"Edit state", nullptr, 65535, 0.0, 0, kEditStateParamId, kRootUnitId,
                          nullptr);
}

tresult PLUGIN_API Controller::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  // Indexes are bounds-checked against the unit count before the base class sees them.
  if (unitIndex < 0 || unitIndex >= getUnitCount()) return kInvalidArgument;
  return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API Controller::terminate() {
  // The timer goes first so no tick reads sharedState after it is released.
  timer_.reset();
  sharedState.reset();
  return EditControllerEx1::terminate();
}

tresult PLUGIN_API Controller::notify(IMessage* message) {
  // Any message other than "jsfx.shared" goes to the base class.
  if (message == nullptr || message->getMessageID() == nullptr ||
      std::strcmp(message->getMessageID(), "jsfx.shared") != 0)
    return EditControllerEx1::notify(message);
  IAttributeList* attributes = message->getAttributes();
  if (attributes == nullptr) return kResultOk;
  int64 id = 0;
  // A message without attributes or an id is ignored but still answered with kResultOk.
  if (attributes->getInt("id", id) != kResultOk) return kResultOk;
  // The registry lookup can give null; the program's slider changes are synced only when an object
  // was found.
  sharedState = InstanceRegistry::find(id);
  if (sharedState) syncSliderChanges(false);
  return kResultOk;
}

const SliderParam* Controller::findSliderParam(int32_t number) const {
  for (const SliderParam& param : sliderParams)
    if (param.info->number == number) return &param;
  return nullptr;
}

const SliderParam* Controller::findTextParam(ParamID id) const {
  // Function-local statics, built once and shared by every controller.
  static const SliderParam bypassText(kBypassText);
  static const SliderParam editStateText(kEditStateText);
  if (id == kBypassParamId) return &bypassText;
  if (id == kEditStateParamId) return &editStateText;
  // Every other id is looked up as a slider number.
  return findSliderParam(static_cast<int32_t>(id));
}

tresult PLUGIN_API Controller::getParamStringByValue(ParamID id, ParamValue normalized,
                                                     String128 text) {
  if (text == nullptr) return kInvalidArgument;
  try {
    const SliderParam* param = findTextParam(id);
    if (param == nullptr) return EditControllerEx1::getParamStringByValue(id, normalized, text);
    // Normalized value to plain, then to the record's text.
    widen(param->formatValue(param->normalizedToPlain(normalized)), text);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

tresult PLUGIN_API Controller::getParamValueByString(ParamID id, TChar* text,
                                                     ParamValue& normalized) {
  try {
    const SliderParam* param = findTextParam(id);
    if (param == nullptr) return EditControllerEx1::getParamValueByString(id, text, normalized);
    // Text is checked only for known ids; other ids go to the base class unchecked.
    if (text == nullptr) return kInvalidArgument;
    // At most 4096 UTF-16 units of the host's text are read.
    const std::string utf8 = utf16ToUtf8(reinterpret_cast<const char16_t*>(text), 4096);
    double plain = 0.0;
    // A text that does not parse gives kResultFalse and leaves normalized untouched.
    if (!param->parseValue(utf8.c_str(), plain)) return kResultFalse;
    normalized = param->plainToNormalized(plain);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

ParamValue PLUGIN_API Controller::normalizedParamToPlain(ParamID id, ParamValue normalized) {
  // Only slider records are used here, so Bypass and Edit state fall back to the base class
  // conversion.
  if (const SliderParam* param = findSliderParam(static_cast<int32_t>(id)))
    return param->normalizedToPlain(normalized);
  return EditControllerEx1::normalizedParamToPlain(id, normalized);
}

ParamValue PLUGIN_API Controller::plainParamToNormalized(ParamID id, ParamValue plain) {
  if (const SliderParam* param = findSliderParam(static_cast<int32_t>(id)))
    return param->plainToNormalized(plain);
  return EditControllerEx1::plainParamToNormalized(id, plain);
}

// setParamNormalized, setComponentState and the timer's work: controller_state.cpp.

}  // namespace jsfx::vst3
