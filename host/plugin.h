// One plug-in instance driven as a host drives it: create, connect, set up, process, tear down.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "host/host_context.h"
#include "host/module.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace vsthost {

struct BusDescription {
    std::string name;
    Steinberg::int32 channelCount = 0;
    Steinberg::int32 busType = 0;  // kMain or kAux
    Steinberg::uint32 flags = 0;   // kDefaultActive, ...
};

struct ParameterDescription {
    Steinberg::Vst::ParamID id = 0;
    std::string title, shortTitle, units;
    Steinberg::int32 stepCount = 0;
    double defaultNormalized = 0;
    Steinberg::int32 unitId = 0;
    Steinberg::int32 flags = 0;
};

struct PluginOptions {
    // Connect component and controller through their connection points (as hosts do). Off,
    // the caller may connect the component to a connection point of its own.
    bool connect = true;
    // Create and initialise the controller named by the component.
    bool createController = true;
};

// Construction follows a host's order: create and initialise the component, create and
// initialise its controller, hand the controller the component handler, connect the two, pass
// the component's state to the controller. Destruction undoes it: processing off, inactive,
// disconnect, terminate controller then component, release controller then component.
// The Module and HostContext must outlive the Plugin. Set-up calls belong to one thread (the
// host's UI thread); process() to the audio thread.
class Plugin {
public:
    static std::unique_ptr<Plugin> create(Module& module, HostContext& host, std::string* error,
                                          const PluginOptions& options = {});
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    Steinberg::Vst::IComponent* component() const { return component_.get(); }
    Steinberg::Vst::IAudioProcessor* processor() const { return processor_.get(); }
    Steinberg::Vst::IEditController* controller() const { return controller_.get(); }
    ComponentHandler& handler() { return handler_; }
    HostContext& host() { return host_; }

    std::vector<BusDescription> buses(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) const;
    // Channel counts of every audio bus, as a process call must describe them.
    std::vector<Steinberg::int32> audioChannels(Steinberg::Vst::BusDirection dir) const;
    Steinberg::tresult setBusArrangements(std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                                          std::vector<Steinberg::Vst::SpeakerArrangement> outputs);
    Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlock,
                                       Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                                       Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    Steinberg::tresult setActive(bool active);
    Steinberg::tresult setProcessing(bool processing);
    bool active() const { return active_; }
    Steinberg::uint32 latencySamples() const;
    Steinberg::uint32 tailSamples() const;

    std::vector<ParameterDescription> parameters() const;
    // A parameter by its decimal id or by its title (ASCII case ignored); null when none.
    const ParameterDescription* findParameter(const std::string& nameOrId) const;
    double plainToNormalized(Steinberg::Vst::ParamID id, double plain) const;
    double normalizedToPlain(Steinberg::Vst::ParamID id, double normalized) const;
    std::string valueText(Steinberg::Vst::ParamID id, double normalized) const;
    // The controller's parse of a value text; false when it refuses the text.
    bool parseValueText(Steinberg::Vst::ParamID id, const std::string& text, double* normalized) const;

    // The component's state chunk; false when getState fails.
    bool saveState(std::vector<char>* chunk) const;
    // Loads a chunk into the component and then, as hosts do, into the controller.
    Steinberg::tresult loadState(const std::vector<char>& chunk);

private:
    Plugin(Module& module, HostContext& host) : module_(module), host_(host) {}
    void refreshParameters();

    Module& module_;
    HostContext& host_;
    ComponentHandler handler_;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint_, controllerPoint_;
    bool componentInitialized_ = false, controllerInitialized_ = false, separateController_ = false;
    bool connected_ = false, active_ = false, processing_ = false;
    std::vector<ParameterDescription> parameters_;
};

}  // namespace vsthost
