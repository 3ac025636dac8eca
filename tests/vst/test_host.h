#pragma once
// Small stand-ins for what a host hands the processor: parameter queues, event lists, audio
// buffers in either sample size, a connection peer that records messages, and a host context
// that may refuse to make messages. Stack objects; their reference counts are not used.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vst/processor.h"

namespace testing_vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

#define TEST_HOST_UNKNOWN                                                              \
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {                 \
    *obj = nullptr;                                                                    \
    return kNoInterface;                                                               \
  }                                                                                    \
  uint32 PLUGIN_API addRef() override { return 1; }                                    \
  uint32 PLUGIN_API release() override { return 1; }

class ParamQueue : public IParamValueQueue {
 public:
  ParamQueue(ParamID id) : id_(id) {}
  TEST_HOST_UNKNOWN
  ParamID PLUGIN_API getParameterId() override { return id_; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points_.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override;
  // Points at these indexes report a failure when read.
  std::vector<int32> failing;

 private:
  ParamID id_;
  std::vector<std::pair<int32, ParamValue>> points_;
};

class ParamChanges : public IParameterChanges {
 public:
  TEST_HOST_UNKNOWN
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues_.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;
  // One more point for id (a new queue per call, as hosts may send one id twice).
  ParamQueue& add(ParamID id, int32 offset, ParamValue value);

 private:
  std::vector<std::unique_ptr<ParamQueue>> queues_;
};

class EventList : public IEventList {
 public:
  TEST_HOST_UNKNOWN
  int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
  tresult PLUGIN_API getEvent(int32 index, Event& e) override;
  tresult PLUGIN_API addEvent(Event& e) override {
    events.push_back(e);
    return kResultOk;
  }
  std::vector<Event> events;
};

// Records the messages a component sends to its peer.
class RecordingPeer : public IConnectionPoint {
 public:
  TEST_HOST_UNKNOWN
  tresult PLUGIN_API connect(IConnectionPoint*) override { return kResultOk; }
  tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
  tresult PLUGIN_API notify(IMessage* message) override;
  std::vector<std::string> ids;
  std::vector<int64> numbers;  // the "id" attribute, -1 when missing
};

// A host application that gives no messages.
class MessagelessHost : public IHostApplication {
 public:
  TEST_HOST_UNKNOWN
  tresult PLUGIN_API getName(String128 name) override;
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
    *obj = nullptr;
    return kResultFalse;
  }
};

// Audio buffers of one bus per entry of `channels`, for frames samples, of type Sample.
template <typename Sample>
class Buses {
 public:
  Buses(std::vector<int32> channels, int32 frames);
  Sample* channel(int32 bus, int32 c) { return data_[size_t(bus)][size_t(c)].data(); }
  AudioBusBuffers* buffers() { return buffers_.data(); }
  int32 count() const { return static_cast<int32>(buffers_.size()); }
  // Points input channel pointers of this set at the given set (in-place processing).
  void alias(Buses& other);

 private:
  std::vector<std::vector<std::vector<Sample>>> data_;
  std::vector<std::vector<Sample*>> pointers_;
  std::vector<AudioBusBuffers> buffers_;
};

// A processor made the way the factory makes it, initialised with a host application.
struct ProcessorFixture {
  ProcessorFixture();
  ~ProcessorFixture();
  jsfx::vst3::Processor* processor;
  HostApplication host;
};

ProcessSetup setupOf(double rate, int32 block, int32 sampleSize = kSample32);

// Runs one block of `frames` from in to out (each a 2-channel bus), with optional extras.
template <typename Sample>
ProcessData blockData(Buses<Sample>& in, Buses<Sample>& out, int32 frames,
                      IParameterChanges* changes = nullptr, ProcessContext* context = nullptr);

}  // namespace testing_vst
