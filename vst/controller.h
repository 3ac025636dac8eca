#pragma once
// jsfx::vst3::Controller: the VST3 edit controller. It registers one parameter per slider plus
// "Bypass" and "Edit state", converts between plain and normalized values with the same slider
// table as the processor, and finds the instance's Shared object when the processor announces
// it with the message "jsfx.shared".
//
// Threads: every call arrives on the host's user-interface thread, so members need no lock.

#include <memory>
#include <vector>

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vst/slider_param.h"

namespace jsfx::vst3 {

class Shared;

class Controller : public Steinberg::Vst::EditControllerEx1 {
 public:
  static constexpr int kSliderSlots = 257;  // indexed by slider number; 0 has no slider

  // A host-set value that the program has not shown yet; such values are never sent back.
  struct PendingHostChange {
    bool pending = false;
    double programValueNormalized = 0.0;
    double hostValue = 0.0;
  };
  // An edit gesture opened with the host for one slider.
  struct EditGesture {
    bool open = false;
    double lastChangeSeconds = 0.0;
  };

  Controller();
  static Steinberg::FUnknown* createInstance(void* context);

  // IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;
  // IConnectionPoint
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;
  // IEditController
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

  // The record of a slider number, or null.
  const SliderParam* findSliderParam(int32_t number) const;
  // A copy of the shared object (empty until "jsfx.shared" arrived).
  std::shared_ptr<Shared> shared() const { return sharedState; }

  // ---- members ----
  std::shared_ptr<Shared> sharedState;
  std::vector<SliderParam> sliderParams;
  std::vector<PendingHostChange> pendingHostChanges;
  std::vector<EditGesture> editGestures;

 protected:
  ~Controller() override;

 private:
  void registerParameters();
};

}  // namespace jsfx::vst3
