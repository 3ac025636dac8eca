// Host stand-ins for the shell's unit tests.

#include "test_host.h"

#include <algorithm>
#include <cstring>

namespace testing_vst {

// A point out of range or listed in failing reports kResultFalse and leaves offset and value as
// the caller set them.
tresult PLUGIN_API ParamQueue::getPoint(int32 index, int32& offset, ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kResultFalse;
  if (std::find(failing.begin(), failing.end(), index) != failing.end()) return kResultFalse;
  offset = points_[size_t(index)].first;
  value = points_[size_t(index)].second;
  return kResultOk;
}

// Points are kept in the order added, not sorted by offset; index is the count before the append.
tresult PLUGIN_API ParamQueue::addPoint(int32 offset, ParamValue value, int32& index) {
  index = getPointCount();
  points_.emplace_back(offset, value);
  return kResultOk;
}

// The queues are owned through unique_ptr, so the returned pointer stays valid as long as this
// ParamChanges does.
IParamValueQueue* PLUGIN_API ParamChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return queues_[size_t(index)].get();
}

IParamValueQueue* PLUGIN_API ParamChanges::addParameterData(const ParamID& id, int32& index) {
  index = getParameterCount();
  queues_.push_back(std::make_unique<ParamQueue>(id));
  return queues_.back().get();
}

// The cast holds because addParameterData creates a ParamQueue; index is first the queue's index,
// then overwritten with the point's, and the queue is returned so a test can fill its failing
// list.
ParamQueue& ParamChanges::add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0;
  auto* queue = static_cast<ParamQueue*>(addParameterData(id, index));
  queue->addPoint(offset, value, index);
  return *queue;
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e) {
  if (index < 0 || index >= getEventCount()) return kResultFalse;
  e = events[size_t(index)];
  return kResultOk;
}

// Each message pushes once to ids and once to numbers, so index i in both refers to message i; a
// null message ID is stored as an empty string.
tresult PLUGIN_API RecordingPeer::notify(IMessage* message) {
  ids.emplace_back(message->getMessageID() ? message->getMessageID() : "");
  int64 number = -1;
  if (IAttributeList* a = message->getAttributes()) a->getInt("id", number);
  numbers.push_back(number);
  return kResultOk;
}

// Zeroing the whole 128-unit field gives an empty, terminated name.
tresult PLUGIN_API MessagelessHost::getName(String128 name) {
  std::memset(name, 0, sizeof(String128));
  return kResultOk;
}

template <typename Sample>
Buses<Sample>::Buses(std::vector<int32> channels, int32 frames) {
  data_.resize(channels.size());
  pointers_.resize(channels.size());
  buffers_.resize(channels.size());
  for (size_t b = 0; b < channels.size(); ++b) {
    data_[b].assign(size_t(channels[b]), std::vector<Sample>(size_t(frames), Sample(0)));
    for (auto& c : data_[b]) pointers_[b].push_back(c.data());
    buffers_[b].numChannels = channels[b];
    // A 4-byte sample fills the 32-bit channel field and anything else the 64-bit one, matching
    // blockData's symbolic sample size.
    if constexpr (sizeof(Sample) == 4)
      buffers_[b].channelBuffers32 = pointers_[b].data();
    else
      buffers_[b].channelBuffers64 = pointers_[b].data();
  }
}

template <typename Sample>
void Buses<Sample>::alias(Buses& other) {
  // Because buffers_ points into pointers_, rewriting the pointers here changes what the processor
  // reads; only the buses and channels present in both sets are touched, and channel() still
  // returns this set's own storage.
  for (size_t b = 0; b < pointers_.size() && b < other.pointers_.size(); ++b)
    for (size_t c = 0; c < pointers_[b].size() && c < other.pointers_[b].size(); ++c)
      pointers_[b][c] = other.pointers_[b][c];
}

// The member definitions live in this file, so the two sample types are instantiated explicitly
// for the tests to link against.
template class Buses<float>;
template class Buses<double>;

// The processor is created with new and given the host before any test uses it; the destructor
// terminates it before releasing it, undoing the steps in reverse order.
ProcessorFixture::ProcessorFixture() : processor(new jsfx::vst3::Processor()) {
  processor->initialize(&host);
}

ProcessorFixture::~ProcessorFixture() {
  processor->terminate();
  processor->release();
}

ProcessSetup setupOf(double rate, int32 block, int32 sampleSize) {
  ProcessSetup s{};
  s.processMode = kRealtime;
  s.symbolicSampleSize = sampleSize;
  s.maxSamplesPerBlock = block;
  s.sampleRate = rate;
  return s;
}

// The symbolic sample size follows Sample, so a Buses<double> yields a 64-bit block; fields not
// set here keep ProcessData's defaults.
template <typename Sample>
ProcessData blockData(Buses<Sample>& in, Buses<Sample>& out, int32 frames,
                      IParameterChanges* changes, ProcessContext* context) {
  ProcessData d;
  d.processMode = kRealtime;
  d.symbolicSampleSize = sizeof(Sample) == 4 ? kSample32 : kSample64;
  d.numSamples = frames;
  d.numInputs = in.count();
  d.inputs = in.buffers();
  d.numOutputs = out.count();
  d.outputs = out.buffers();
  d.inputParameterChanges = changes;
  d.processContext = context;
  return d;
}

template ProcessData blockData<float>(Buses<float>&, Buses<float>&, int32, IParameterChanges*,
                                      ProcessContext*);
template ProcessData blockData<double>(Buses<double>&, Buses<double>&, int32,
                                       IParameterChanges*, ProcessContext*);

}  // namespace testing_vst
