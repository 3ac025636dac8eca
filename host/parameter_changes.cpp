// Preallocated parameter change queues for the host's process calls.
#include "host/parameter_changes.h"

namespace vsthost {

using namespace Steinberg;

// Capacity is reserved once, and addPoint refuses to grow past it, so points never reallocate. A
// maxPoints of zero or less still reserves room for one.
ParamValueQueue::ParamValueQueue(int maxPoints) { points_.reserve(maxPoints > 0 ? maxPoints : 1); }

// std::vector::clear keeps the capacity, so a reused queue keeps its preallocated room.
void ParamValueQueue::reset(Vst::ParamID id) {
    id_ = id;
    points_.clear();
}

int32 PLUGIN_API ParamValueQueue::getPointCount() { return static_cast<int32>(points_.size()); }

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value) {
    // getPointCount counts undeliverable points, but getPoint answers kResultFalse for them.
    if (index < 0 || index >= getPointCount() || !points_[index].deliverable) return kResultFalse;
    offset = points_[index].offset;
    value = points_[index].value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 offset, Vst::ParamValue value, int32& index) {
    // Full when size equals capacity; pushing past that would allocate.
    if (points_.size() == points_.capacity()) return kResultFalse;
    points_.push_back({offset, value, true});
    index = getPointCount() - 1;
    return kResultOk;
}

void ParamValueQueue::addUndeliverablePoint(int32 offset, double value) {
    if (points_.size() < points_.capacity()) points_.push_back({offset, value, false});
}

// With maxQueues of zero or less no queue is made, and addParameterData always returns null.
ParameterChanges::ParameterChanges(int maxQueues, int maxPointsPerQueue) {
    queues_.reserve(maxQueues > 0 ? maxQueues : 1);
    for (int i = 0; i < maxQueues; ++i) queues_.push_back(std::make_unique<ParamValueQueue>(maxPointsPerQueue));
}

ParamValueQueue* ParameterChanges::queueFor(Vst::ParamID id) {
    for (int32 i = 0; i < used_; ++i)
        if (queues_[i]->getParameterId() == id) return queues_[i].get();
    return nullptr;
}

// addPoint overwrites index with the new point's position. A full queue or a full list gives
// false.
bool ParameterChanges::add(Vst::ParamID id, int32 offset, double normalized) {
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    return queue && queue->addPoint(offset, normalized, index) == kResultOk;
}

// Only the count is reset. Each queue's old points are dropped by reset() when addParameterData
// reuses it.
void ParameterChanges::clear() { used_ = 0; }

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= used_) return nullptr;
    return queues_[index].get();
}

// A repeated id gets its existing queue back. A new id claims and resets the next preallocated
// queue. Returns null when every queue is in use.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    for (int32 i = 0; i < used_; ++i) {
        if (queues_[i]->getParameterId() == id) {
            index = i;
            return queues_[i].get();
        }
    }
    if (used_ == static_cast<int32>(queues_.size())) return nullptr;
    index = used_;
    queues_[used_]->reset(id);
    return queues_[used_++].get();
}

}  // namespace vsthost
