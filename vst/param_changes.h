#pragma once
// The parameter points of one audio block and their ordering. Audio thread; never allocates.

#include <cstddef>
#include <cstdint>

namespace jsfx::vst3 {

struct QueuedParamChange {
  int32_t offset;  // sample offset within the block
  int32_t id;      // parameter id
  double value;    // normalized, as the host sent it
};

// Sorts by offset, keeping the order of points with equal offsets. scratch must hold count
// entries; small lists are sorted by insertion, larger ones by a bottom-up merge.
void sortByOffsetStable(QueuedParamChange* items, size_t count, QueuedParamChange* scratch);

}  // namespace jsfx::vst3
