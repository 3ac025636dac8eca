#pragma once
// The parameter points of one audio block: reading them from the host's queues into a list of
// fixed capacity, and their ordering. Audio thread; never allocates.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace jsfx::vst3 {

struct QueuedParamChange {
  int32_t offset;  // sample offset within the block
  int32_t id;      // parameter id
  double value;    // normalized, as the host sent it
};

// Point `index` of a queue when the host delivers it and its offset lies in the block (any
// offset >= 0 in a block of 0 samples).
bool readBlockPoint(Steinberg::Vst::IParamValueQueue& queue, int32_t index, int32_t numSamples,
                    int32_t& offset, double& value);

// Fills `list` with the block's points, queue after queue, each queue's in its own order,
// without growing it past its capacity. When the host sent more points than fit, the list is
// thinned instead of cut: of several points of a queue at one offset only the last counts (it
// is the one that takes effect), every queue keeps its last point, and the room left is shared
// evenly among the queues, each keeping points spread evenly through its run. queueCounts is
// scratch for one count per queue; queues beyond its size take no part when thinning.
void collectBlockPoints(Steinberg::Vst::IParameterChanges& changes, int32_t numSamples,
                        std::vector<QueuedParamChange>& list, std::vector<int32_t>& queueCounts);

// Sorts by offset, keeping the order of points with equal offsets. scratch must hold count
// entries; small lists are sorted by insertion, larger ones by a bottom-up merge.
void sortByOffsetStable(QueuedParamChange* items, size_t count, QueuedParamChange* scratch);

}  // namespace jsfx::vst3
