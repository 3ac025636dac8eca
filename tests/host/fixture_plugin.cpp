// A tiny VST3 module for testing the host library on its own: a stereo delay of 64 samples
// with one "Gain" parameter (plain 0..2, normalized x 2) applied at exact sample offsets. It
// logs its lifecycle calls so tests can check the order a host makes them in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Delay length in frames; also the reported latency and the ring buffer size, so output lags input
// by exactly this many frames.
constexpr int32 kLatency = 64;
// The only parameter id: process looks for its queue, and the controller's string conversions
// reject any other id.
constexpr ParamID kGainId = 1;
// createInstance and getClassInfo2 match class ids against these two, and the processor reports
// the controller's through getControllerClassId.
const FUID kProcessorCid(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kControllerCid(0x55555555, 0x66666666, 0x77777777, 0x88888888);

// A function-local static, so the log exists before the first call whatever the order of static
// initialization. One log is shared by every object in the library until fixtureClearLog.
std::string& logText() {
    static std::string text;
    return text;
}
// Each entry is terminated by ';', e.g. "module.entry;component.initialize;".
void logCall(const char* what) {
    logText() += what;
    logText() += ';';
}

// Widens each char to char16 one by one, so only ASCII text converts as written. It stops at 127
// characters so the terminator still fits in the 128-unit buffer.
void copyName(String128 out, const char* text) {
    size_t i = 0;
    for (; text[i] && i < 127; ++i) out[i] = static_cast<char16>(text[i]);
    out[i] = 0;
}

// Reference counting for the plug-in's own objects: freed at the last release.
template <class First, class... Rest>
class Counted : public First, public Rest... {
public:
    // A request for FUnknown is answered with the First base, so base-interface queries on one
    // object always yield the same pointer.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid)) return give(static_cast<First*>(this), obj);
        return match<First, Rest...>(iid, obj);
    }
    // Objects start with one reference (refs_ = 1), held by whoever created them.
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --refs_;
        // Deletes through the virtual destructor, so the derived destructors run and log their
        // destroy entries.
        if (left == 0) delete this;
        return left;
    }
    virtual ~Counted() = default;

private:
    template <class I>
    tresult give(I* p, void** obj) {
        // A successful query adds a reference that the caller must release.
        addRef();
        *obj = p;
        return kResultOk;
    }
    template <class I, class... More>
    tresult match(const TUID iid, void** obj) {
        // Interfaces are tried in template-argument order, and the first match wins.
        if (FUnknownPrivate::iidEqual(iid, I::iid.toTUID())) return give(static_cast<I*>(this), obj);
        if constexpr (sizeof...(More) > 0) return match<More...>(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 refs_ = 1;
};

class FixtureProcessor final : public Counted<IComponent, IAudioProcessor, IConnectionPoint> {
public:
    tresult PLUGIN_API initialize(FUnknown* context) override {
        logCall("component.initialize");
        // Keeps the host application interface for connect, which only sends its message when
        // host_ is set. terminate releases the reference taken here.
        context->queryInterface(IHostApplication::iid.toTUID(), reinterpret_cast<void**>(&host_));
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override {
        logCall("component.terminate");
        if (host_) host_->release();
        host_ = nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API getControllerClassId(TUID cid) override {
        kControllerCid.toTUID(cid);
        return kResultOk;
    }
    tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
    // One audio bus in each direction, and no event buses.
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection) override { return type == kAudio ? 1 : 0; }
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
        if (type != kAudio || index != 0) return kInvalidArgument;
        bus = BusInfo{};
        bus.mediaType = kAudio;
        bus.direction = dir;
        bus.channelCount = 2;
        copyName(bus.name, dir == kInput ? "Stereo In" : "Stereo Out");
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    // Activation and deactivation both refill the delay lines with zeros and rewind the position,
    // so each activation starts from silence.
    tresult PLUGIN_API setActive(TBool state) override {
        logCall(state ? "component.activate" : "component.deactivate");
        for (auto& ring : delay_) ring.assign(kLatency, 0.0);
        position_ = 0;
        return kResultOk;
    }
    // The state is the raw 8 bytes of the gain as a double; a short read leaves the gain
    // unchanged.
    tresult PLUGIN_API setState(IBStream* state) override {
        double gain = 0;
        int32 got = 0;
        if (!state || state->read(&gain, sizeof gain, &got) != kResultOk || got != sizeof gain) return kResultFalse;
        gain_ = gain;
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override {
        if (!state) return kResultFalse;
        int32 written = 0;
        // Writes the same 8-byte layout that setState reads, and returns the stream's own result.
        return state->write(&gain_, sizeof gain_, &written);
    }
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* ins, int32 numIns, SpeakerArrangement* outs,
                                          int32 numOuts) override {
        // Only one stereo bus in and one stereo bus out are accepted.
        const bool stereo = numIns == 1 && numOuts == 1 && ins[0] == SpeakerArr::kStereo && outs[0] == SpeakerArr::kStereo;
        return stereo ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32 index, SpeakerArrangement& arr) override {
        // Stereo is written even for a bad index, before the error is returned.
        arr = SpeakerArr::kStereo;
        return index == 0 ? kResultOk : kInvalidArgument;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override {
        return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override { return kLatency; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override {
        logCall("processor.setup");
        // The call is logged even when a sample rate of zero or less is rejected.
        return setup.sampleRate > 0 ? kResultOk : kInvalidArgument;
    }
    tresult PLUGIN_API setProcessing(TBool state) override {
        logCall(state ? "processor.start" : "processor.stop");
        return kResultOk;
    }
    tresult PLUGIN_API process(ProcessData& data) override {
        // Picks the channel array that matches the sample size, so run's one body serves both
        // float and double.
        if (data.symbolicSampleSize == kSample64)
            run<double>(data, [](AudioBusBuffers& b) { return b.channelBuffers64; });
        else
            run<float>(data, [](AudioBusBuffers& b) { return b.channelBuffers32; });
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API connect(IConnectionPoint* other) override {
        logCall("component.connect");
        peer_ = other;
        IMessage* message = nullptr;
        TUID iid;
        IMessage::iid.toTUID(iid);
        // Sends a "fixture.hello" message with value 7, created through the host, to the peer. The
        // controller logs "controller.hello" on receipt, which lets tests check the message path.
        // Without a host, or if the host cannot create the message, nothing is sent.
        if (host_ && host_->createInstance(iid, iid, reinterpret_cast<void**>(&message)) == kResultOk && message) {
            message->setMessageID("fixture.hello");
            message->getAttributes()->setInt("value", 7);
            peer_->notify(message);
            // The processor drops its own reference once notify returns.
            message->release();
        }
        return kResultOk;
    }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override {
        logCall("component.disconnect");
        peer_ = nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }
    ~FixtureProcessor() override { logCall("component.destroy"); }

private:
    // Gain changes take effect at their exact offsets; output = gain x input of kLatency frames ago.
    template <class T, class Channels>
    void run(ProcessData& data, Channels channels) {
        // With no samples or no bus, the outputs are left untouched.
        if (data.numSamples <= 0 || data.numInputs < 1 || data.numOutputs < 1) return;
        T** in = channels(data.inputs[0]);
        T** out = channels(data.outputs[0]);
        if (!in || !out) return;
        IParamValueQueue* gainQueue = nullptr;
        // If more than one queue carries the gain id, the last one found is used.
        if (data.inputParameterChanges)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i)
                if (auto* q = data.inputParameterChanges->getParameterData(i); q && q->getParameterId() == kGainId)
                    gainQueue = q;
        // Index of the next unapplied point; it advances through the whole block, never resetting
        // per frame.
        int32 point = 0;
        for (int32 f = 0; f < data.numSamples; ++f) {
            int32 offset = 0;
            ParamValue value = 0;
            // Before each frame, every point with offset ≤ f is applied in queue order. For
            // example, points (0, 0.25) and (3, 1.0) give gain 0.5 for frames 0–2 and 2.0 from
            // frame 3. The loop stops at the first later point, so earlier-offset points queued
            // behind it wait until it is reached.
            while (gainQueue && point < gainQueue->getPointCount() &&
                   gainQueue->getPoint(point, offset, value) == kResultOk && offset <= f) {
                // Normalized 0..1 maps to plain 0..2. The gain persists across blocks until the
                // next point.
                gain_ = 2.0 * value;
                ++point;
            }
            for (int c = 0; c < 2; ++c) {
                // The slot is read before it is overwritten. Its value was written kLatency frames
                // earlier, so out[f] = gain × in[f − 64], with zeros for the first 64 frames after
                // activation.
                const double delayed = delay_[c][position_];
                delay_[c][position_] = in[c][f];
                out[c][f] = static_cast<T>(gain_ * delayed);
            }
            position_ = (position_ + 1) % kLatency;
        }
    }

    IHostApplication* host_ = nullptr;
    IConnectionPoint* peer_ = nullptr;
    double gain_ = 1.0;
    // Sized and zeroed up front, so process works even before setActive.
    std::vector<double> delay_[2] = {std::vector<double>(kLatency), std::vector<double>(kLatency)};
    int32 position_ = 0;
};

class FixtureController final : public Counted<IEditController, IConnectionPoint> {
public:
    tresult PLUGIN_API initialize(FUnknown*) override {
        logCall("controller.initialize");
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override {
        logCall("controller.terminate");
        return kResultOk;
    }
    // Reads the same 8-byte plain gain and halves it to normalized, e.g. 1.5 becomes 0.75. The
    // call is logged only on success.
    tresult PLUGIN_API setComponentState(IBStream* state) override {
        double gain = 0;
        int32 got = 0;
        if (!state || state->read(&gain, sizeof gain, &got) != kResultOk || got != sizeof gain) return kResultFalse;
        normalized_ = gain / 2.0;
        logCall("controller.setComponentState");
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
    tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }
    int32 PLUGIN_API getParameterCount() override { return 1; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override {
        if (index != 0) return kInvalidArgument;
        info = ParameterInfo{};
        info.id = kGainId;
        copyName(info.title, "Gain");
        copyName(info.units, "x");
        // 0.5 normalized is plain 1.0, so the default is unity gain.
        info.defaultNormalizedValue = 0.5;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value, String128 text) override {
        if (id != kGainId) return kInvalidArgument;
        char buffer[32];
        // Shows the plain value to two decimals, e.g. normalized 0.3 shows as "0.60".
        std::snprintf(buffer, sizeof buffer, "%.2f", 2.0 * value);
        copyName(text, buffer);
        return kResultOk;
    }
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* text, ParamValue& value) override {
        char narrow[128];
        size_t i = 0;
        for (; text[i] && i < 127; ++i) narrow[i] = static_cast<char>(text[i]);
        narrow[i] = 0;
        char* end = nullptr;
        const double plain = std::strtod(narrow, &end);
        // Text is rejected only when strtod consumed nothing, so trailing text is accepted: "1.5x"
        // gives 0.75.
        if (id != kGainId || end == narrow) return kResultFalse;
        value = plain / 2.0;
        return kResultOk;
    }
    // The same ×2 mapping is used for every id.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override { return 2.0 * value; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue plain) override { return plain / 2.0; }
    ParamValue PLUGIN_API getParamNormalized(ParamID) override { return normalized_; }
    tresult PLUGIN_API setParamNormalized(ParamID, ParamValue value) override {
        normalized_ = value;
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override {
        logCall(handler ? "controller.handler" : "controller.nohandler");
        return kResultOk;
    }
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    tresult PLUGIN_API connect(IConnectionPoint*) override {
        logCall("controller.connect");
        return kResultOk;
    }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override {
        logCall("controller.disconnect");
        return kResultOk;
    }
    tresult PLUGIN_API notify(IMessage* message) override {
        int64 value = 0;
        // Only a hello carrying value 7 is logged; any other message is accepted silently.
        if (message && std::strcmp(message->getMessageID(), "fixture.hello") == 0 &&
            message->getAttributes()->getInt("value", value) == kResultOk && value == 7)
            logCall("controller.hello");
        return kResultOk;
    }
    ~FixtureController() override { logCall("controller.destroy"); }

private:
    double normalized_ = 0.5;
};

class FixtureFactory final : public Counted<IPluginFactory2> {
public:
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo{};
        std::strcpy(info->vendor, "Fixture Works");
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return 2; }
    // Built from getClassInfo2, so the two views of a class agree; a bad index gives
    // kInvalidArgument.
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override {
        PClassInfo2 full{};
        if (getClassInfo2(index, &full) != kResultOk) return kInvalidArgument;
        *info = PClassInfo{};
        std::memcpy(info->cid, full.cid, sizeof(TUID));
        info->cardinality = full.cardinality;
        std::strcpy(info->category, full.category);
        std::strcpy(info->name, full.name);
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override {
        // Index 0 is the processor and 1 the controller.
        if (index < 0 || index > 1) return kInvalidArgument;
        *info = PClassInfo2{};
        (index == 0 ? kProcessorCid : kControllerCid).toTUID(info->cid);
        info->cardinality = PClassInfo::kManyInstances;
        std::strcpy(info->category, index == 0 ? kVstAudioEffectClass : kVstComponentControllerClass);
        std::strcpy(info->name, index == 0 ? "Fixture Delay" : "Fixture Delay Controller");
        std::strcpy(info->subCategories, index == 0 ? "Fx|Delay" : "");
        std::strcpy(info->version, "0.1");
        std::strcpy(info->sdkVersion, "VST 3.7.2");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        FUnknown* object = nullptr;
        if (FUnknownPrivate::iidEqual(cid, kProcessorCid.toTUID()))
            object = static_cast<IComponent*>(new FixtureProcessor());
        else if (FUnknownPrivate::iidEqual(cid, kControllerCid.toTUID()))
            object = static_cast<IEditController*>(new FixtureController());
        if (!object) {
            *obj = nullptr;
            return kInvalidArgument;
        }
        // The new object starts with one reference, and a successful query adds the caller's. The
        // release then drops the creator's, so the caller holds the only reference. If the
        // interface is unsupported, this release deletes the object.
        const tresult r = object->queryInterface(iid, obj);
        object->release();
        return r;
    }
};

}  // namespace

extern "C" {
// Each call returns a new factory with one reference, owned by the caller.
__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory() { return new FixtureFactory(); }
__attribute__((visibility("default"))) bool ModuleEntry(void*) {
    // Logging entry and exit lets tests see when they happen relative to the object calls.
    logCall("module.entry");
    return true;
}
__attribute__((visibility("default"))) bool ModuleExit() {
    logCall("module.exit");
    return true;
}
// The calls so far, each followed by ';', for the tests.
__attribute__((visibility("default"))) const char* fixtureLog() { return logText().c_str(); }
__attribute__((visibility("default"))) void fixtureClearLog() { logText().clear(); }
}
