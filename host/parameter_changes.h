// Preallocated IParameterChanges / IParamValueQueue for feeding a processor's process call.
#pragma once
#include <memory>
#include <vector>
#include "host/host_owned.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace vsthost {

// One parameter's points for one block, kept in the order they were added (the host decides
// the order; duplicates at one offset are kept so a plug-in sees exactly what was sent).
class ParamValueQueue final : public HostOwned<Steinberg::Vst::IParamValueQueue> {
public:
    explicit ParamValueQueue(int maxPoints);

    void reset(Steinberg::Vst::ParamID id);
    // A point that getPoint refuses to hand out, to stand for a host that fails to deliver it.
    void addUndeliverablePoint(Steinberg::int32 offset, double value);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    struct Point {
        Steinberg::int32 offset;
        double value;
        bool deliverable;
    };
    Steinberg::Vst::ParamID id_ = 0;
    std::vector<Point> points_;  // capacity fixed at construction
};

// The block's list of queues. Capacities are fixed at construction so that filling the list
// between process calls, and the plug-in reading it, never allocates; adding beyond them fails.
class ParameterChanges final : public HostOwned<Steinberg::Vst::IParameterChanges> {
public:
    ParameterChanges(int maxQueues, int maxPointsPerQueue);

    // Appends a point to the queue of `id` (created on first use). False when full.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double normalized);
    // Forgets every queue; called after each process call.
    void clear();
    bool empty() const { return used_ == 0; }
    ParamValueQueue* queueFor(Steinberg::Vst::ParamID id);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return used_; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    std::vector<std::unique_ptr<ParamValueQueue>> queues_;
    Steinberg::int32 used_ = 0;
};

}  // namespace vsthost
