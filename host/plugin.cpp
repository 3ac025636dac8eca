// Plug-in instance lifecycle through the VST3 interfaces only.
#include "host/plugin.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include "host/strings.h"
#include "public.sdk/source/common/memorystream.h"

namespace vsthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// queryInterface has already added a reference, so the IPtr adopts it without another addRef. A
// null object or a failed query gives an empty IPtr.
template <class I>
IPtr<I> query(FUnknown* object) {
    void* obj = nullptr;
    if (object && object->queryInterface(I::iid.toTUID(), &obj) == kResultOk && obj)
        return IPtr<I>(static_cast<I*>(obj), false);
    return IPtr<I>();
}

// Like query: createInstance hands back an owned reference, which the IPtr adopts.
template <class I>
IPtr<I> createFromFactory(IPluginFactory* factory, const TUID cid) {
    void* obj = nullptr;
    if (factory && factory->createInstance(cid, I::iid.toTUID(), &obj) == kResultOk && obj)
        return IPtr<I>(static_cast<I*>(obj), false);
    return IPtr<I>();
}

}  // namespace

// On failure the unique_ptr destroys the partial Plugin. The destructor's flags make it terminate
// only what was initialised.
std::unique_ptr<Plugin> Plugin::create(Module& module, HostContext& host, std::string* error,
                                       const PluginOptions& options) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Plugin> {
        if (error) *error = why;
        return nullptr;
    };
    const ClassInfo* audio = module.findClass(kVstAudioEffectClass);
    if (!audio) return fail("the factory has no audio module class");

    std::unique_ptr<Plugin> plugin(new Plugin(module, host));
    TUID cid;
    std::memcpy(cid, audio->cid.data(), sizeof(cid));
    plugin->component_ = createFromFactory<IComponent>(module.factory(), cid);
    if (!plugin->component_) return fail("cannot create the component " + audio->name);
    if (plugin->component_->initialize(&host) != kResultOk) return fail("the component refused initialize");
    plugin->componentInitialized_ = true;
    plugin->processor_ = query<IAudioProcessor>(plugin->component_);
    if (!plugin->processor_) return fail("the component is not an audio processor");

    if (options.createController) {
        TUID controllerCid{};
        // A separate controller class is tried first. Otherwise the component is queried, and that
        // controller is the component itself, already initialised. So only a separate controller
        // gets initialize here and terminate in the destructor.
        if (plugin->component_->getControllerClassId(controllerCid) == kResultOk) {
            plugin->controller_ = createFromFactory<IEditController>(module.factory(), controllerCid);
            plugin->separateController_ = bool(plugin->controller_);
        }
        if (!plugin->controller_) plugin->controller_ = query<IEditController>(plugin->component_);
        if (plugin->controller_ && plugin->separateController_) {
            if (plugin->controller_->initialize(&host) != kResultOk) return fail("the controller refused initialize");
            plugin->controllerInitialized_ = true;
        }
        // handler_ is a member, so its address is valid for the Plugin's life. The destructor
        // clears it before terminate.
        if (plugin->controller_) plugin->controller_->setComponentHandler(&plugin->handler_);
    }

    plugin->componentPoint_ = query<IConnectionPoint>(plugin->component_);
    if (plugin->separateController_) plugin->controllerPoint_ = query<IConnectionPoint>(plugin->controller_);
    // Both directions are connected, and connected_ is set only then, so the destructor
    // disconnects only what was joined. A plug-in without a separate controller leaves
    // controllerPoint_ null and is never connected.
    if (options.connect && plugin->componentPoint_ && plugin->controllerPoint_) {
        plugin->componentPoint_->connect(plugin->controllerPoint_);
        plugin->controllerPoint_->connect(plugin->componentPoint_);
        plugin->connected_ = true;
    }

    // A separate controller is given the component's current state. If getState fails, this step
    // is skipped without error.
    if (plugin->controller_ && plugin->separateController_) {
        std::vector<char> chunk;
        if (plugin->saveState(&chunk)) {
            MemoryStream stream(chunk.data(), static_cast<TSize>(chunk.size()));
            plugin->controller_->setComponentState(&stream);
        }
    }
    // Caches the parameter list; parameters() and findParameter read this snapshot.
    plugin->refreshParameters();
    return plugin;
}

// Each step runs only if its matching set-up call succeeded. Processing stops before deactivation,
// and the controller terminates before the component.
Plugin::~Plugin() {
    if (processing_) processor_->setProcessing(false);
    if (active_) component_->setActive(false);
    if (connected_) {
        componentPoint_->disconnect(controllerPoint_);
        controllerPoint_->disconnect(componentPoint_);
    }
    // The connection points are dropped before terminate. controller_ may be the component itself,
    // so the component handler is cleared either way.
    componentPoint_ = nullptr;
    controllerPoint_ = nullptr;
    if (controller_) controller_->setComponentHandler(nullptr);
    if (controllerInitialized_) controller_->terminate();
    if (componentInitialized_) component_->terminate();
    controller_ = nullptr;
    processor_ = nullptr;
    component_ = nullptr;
}

// A bus whose info fails is skipped, so positions in the result can differ from bus indices.
std::vector<BusDescription> Plugin::buses(MediaType type, BusDirection dir) const {
    std::vector<BusDescription> out;
    const int32 count = component_->getBusCount(type, dir);
    for (int32 i = 0; i < count; ++i) {
        BusInfo info{};
        if (component_->getBusInfo(type, dir, i, info) != kResultOk) continue;
        out.push_back({utf16ToUtf8(info.name, 128), info.channelCount, info.busType, info.flags});
    }
    return out;
}

std::vector<int32> Plugin::audioChannels(BusDirection dir) const {
    std::vector<int32> channels;
    for (const BusDescription& b : buses(kAudio, dir)) channels.push_back(b.channelCount);
    return channels;
}

tresult Plugin::setBusArrangements(std::vector<SpeakerArrangement> inputs, std::vector<SpeakerArrangement> outputs) {
    // An empty list is passed as null with a count of 0.
    return processor_->setBusArrangements(inputs.empty() ? nullptr : inputs.data(), static_cast<int32>(inputs.size()),
                                          outputs.empty() ? nullptr : outputs.data(), static_cast<int32>(outputs.size()));
}

tresult Plugin::setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize, int32 processMode) {
    // The fields follow ProcessSetup's order: process mode, sample size, maximum block, sample
    // rate.
    ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
    return processor_->setupProcessing(setup);
}

tresult Plugin::setActive(bool active) {
    tresult r = component_->setActive(active);
    // active_ follows only successful calls, so the destructor deactivates only a component that
    // was activated.
    if (r == kResultOk) active_ = active;
    return r;
}

tresult Plugin::setProcessing(bool processing) {
    tresult r = processor_->setProcessing(processing);
    // The SDK answers kNotImplemented when it has nothing to do; the call still counts.
    if (r == kResultOk || r == kNotImplemented) processing_ = processing;
    return r;
}

uint32 Plugin::latencySamples() const { return processor_->getLatencySamples(); }
uint32 Plugin::tailSamples() const { return processor_->getTailSamples(); }

void Plugin::refreshParameters() {
    parameters_.clear();
    if (!controller_) return;
    const int32 count = controller_->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        // A parameter whose info fails is left out of the snapshot.
        if (controller_->getParameterInfo(i, info) != kResultOk) continue;
        parameters_.push_back({info.id, utf16ToUtf8(info.title, 128), utf16ToUtf8(info.shortTitle, 128),
                               utf16ToUtf8(info.units, 128), info.stepCount, info.defaultNormalizedValue,
                               info.unitId, info.flags});
    }
}

std::vector<ParameterDescription> Plugin::parameters() const { return parameters_; }

// Example: "12" parses fully and matches id 12. "12a" stops at 'a', so it is matched as a title.
// An empty string is never numeric.
const ParameterDescription* Plugin::findParameter(const std::string& nameOrId) const {
    char* end = nullptr;
    unsigned long id = std::strtoul(nameOrId.c_str(), &end, 10);
    const bool numeric = !nameOrId.empty() && end && *end == '\0';
    for (const ParameterDescription& p : parameters_) {
        if (numeric && p.id == id) return &p;
        if (!numeric && strcasecmp(p.title.c_str(), nameOrId.c_str()) == 0) return &p;
    }
    return nullptr;
}

double Plugin::plainToNormalized(ParamID id, double plain) const {
    // Without a controller the value is returned unchanged; normalizedToPlain below does the same.
    return controller_ ? controller_->plainParamToNormalized(id, plain) : plain;
}

double Plugin::normalizedToPlain(ParamID id, double normalized) const {
    return controller_ ? controller_->normalizedParamToPlain(id, normalized) : normalized;
}

std::string Plugin::valueText(ParamID id, double normalized) const {
    String128 text{};
    // Empty when there is no controller or it has no text for the value.
    if (!controller_ || controller_->getParamStringByValue(id, normalized, text) != kResultOk) return {};
    return utf16ToUtf8(text, 128);
}

// normalized may be null, which only tests whether the controller accepts the text.
bool Plugin::parseValueText(ParamID id, const std::string& text, double* normalized) const {
    if (!controller_) return false;
    String128 wide{};
    utf8ToUtf16(text, wide, 128);
    ParamValue value = 0;
    if (controller_->getParamValueByString(id, wide, value) != kResultOk) return false;
    if (normalized) *normalized = value;
    return true;
}

bool Plugin::saveState(std::vector<char>* chunk) const {
    // The IPtr adopts the new stream and frees it on return, so the bytes are copied out first.
    IPtr<MemoryStream> stream(new MemoryStream(), false);
    if (component_->getState(stream) != kResultOk) return false;
    const char* data = stream->getData();
    chunk->assign(data, data + stream->getSize());
    return true;
}

tresult Plugin::loadState(const std::vector<char>& chunk) {
    // The component's read leaves the first stream at its end. A second stream over the same copy
    // lets the controller read from the start. The return value reflects only the component's
    // setState.
    std::vector<char> copy = chunk;  // the stream reads from memory it does not own
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    tresult r = component_->setState(&stream);
    if (r == kResultOk && controller_ && separateController_) {
        MemoryStream again(copy.data(), static_cast<TSize>(copy.size()));
        controller_->setComponentState(&again);
    }
    return r;
}

}  // namespace vsthost
