// A block's parameter points: collection into a list of fixed capacity, thinned when the host
// sends more than fits, and their stable in-place ordering.

#include "vst/param_changes.h"

#include <algorithm>

namespace jsfx::vst3 {

using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::Vst::IParamValueQueue;
using Steinberg::Vst::ParamValue;

bool readBlockPoint(IParamValueQueue& queue, int32_t index, int32_t numSamples, int32_t& offset,
                    double& value) {
  int32 at = 0;
  ParamValue v = 0.0;
  if (queue.getPoint(index, at, v) != kResultOk) return false;
  if (at < 0 || (numSamples != 0 && at >= numSamples)) return false;
  offset = at;
  value = v;
  return true;
}

namespace {

constexpr size_t kInsertionLimit = 32;

// Calls visit(offset, value) for each point of the queue that takes effect: the points the
// block takes, a run of them at one offset giving only its last.
template <typename Visit>
void forEachEffectivePoint(IParamValueQueue& queue, int32_t numSamples, Visit&& visit) {
  bool held = false;
  int32_t heldOffset = 0;
  double heldValue = 0.0;
  const int32 points = queue.getPointCount();
  for (int32 p = 0; p < points; ++p) {
    int32_t offset = 0;
    double value = 0.0;
    if (!readBlockPoint(queue, p, numSamples, offset, value)) continue;
    if (held && offset != heldOffset) visit(heldOffset, heldValue);
    held = true;
    heldOffset = offset;
    heldValue = value;
  }
  if (held) visit(heldOffset, heldValue);
}

// The largest share t such that giving every queue min(its count, t) points fits the room.
int64_t fairShare(const int32_t* counts, size_t queues, size_t room) {
  const auto needed = [&](int64_t share) {
    int64_t sum = 0;
    for (size_t q = 0; q < queues; ++q) sum += std::min<int64_t>(counts[q], share);
    return sum;
  };
  int64_t low = 0, high = 0;
  for (size_t q = 0; q < queues; ++q) high = std::max<int64_t>(high, counts[q]);
  while (low < high) {
    const int64_t mid = low + (high - low + 1) / 2;
    if (needed(mid) <= int64_t(room))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// The thinned collection: counts each queue's effective points, gives each queue its share of
// the room (the fair share, one more for the first queues while room is left), and keeps in
// each queue the points that end equal stretches of its run, its last point always among them.
void collectThinned(Steinberg::Vst::IParameterChanges& changes, int32_t numSamples,
                    std::vector<QueuedParamChange>& list, std::vector<int32_t>& queueCounts) {
  const size_t queues =
      std::min(size_t(std::max<int32>(changes.getParameterCount(), 0)), queueCounts.size());
  int32_t* const counts = queueCounts.data();
  for (size_t q = 0; q < queues; ++q) {
    counts[q] = 0;
    if (IParamValueQueue* queue = changes.getParameterData(int32(q)))
      forEachEffectivePoint(*queue, numSamples, [&](int32_t, double) { ++counts[q]; });
  }
  const size_t room = list.capacity();
  const int64_t share = fairShare(counts, queues, room);
  int64_t spare = int64_t(room);
  for (size_t q = 0; q < queues; ++q) spare -= std::min<int64_t>(counts[q], share);

  for (size_t q = 0; q < queues; ++q) {
    const int64_t count = counts[q];
    int64_t keep = std::min(count, share);
    if (count > share && spare > 0) {
      ++keep;
      --spare;
    }
    IParamValueQueue* queue = changes.getParameterData(int32(q));
    if (keep == 0 || queue == nullptr) continue;
    const int32_t id = static_cast<int32_t>(queue->getParameterId());
    int64_t rank = 0;
    forEachEffectivePoint(*queue, numSamples, [&](int32_t offset, double value) {
      // Point `rank` ends one of `keep` equal stretches of the run; the last one ends the last.
      const bool ends = (rank + 1) * keep / count != rank * keep / count;
      ++rank;
      if (ends && list.size() < list.capacity()) list.push_back(QueuedParamChange{offset, id, value});
    });
  }
}

void insertionSort(QueuedParamChange* items, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    const QueuedParamChange c = items[i];
    size_t j = i;
    while (j > 0 && items[j - 1].offset > c.offset) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = c;
  }
}

// Merges the sorted runs [lo, mid) and [mid, hi) of from into to; ties take the left run first.
void mergeRuns(const QueuedParamChange* from, QueuedParamChange* to, size_t lo, size_t mid,
               size_t hi) {
  size_t a = lo, b = mid, k = lo;
  while (a < mid && b < hi) to[k++] = from[b].offset < from[a].offset ? from[b++] : from[a++];
  while (a < mid) to[k++] = from[a++];
  while (b < hi) to[k++] = from[b++];
}

}  // namespace

void collectBlockPoints(Steinberg::Vst::IParameterChanges& changes, int32_t numSamples,
                        std::vector<QueuedParamChange>& list, std::vector<int32_t>& queueCounts) {
  list.clear();
  const int32 queues = changes.getParameterCount();
  size_t offered = 0;
  for (int32 q = 0; q < queues; ++q)
    if (IParamValueQueue* queue = changes.getParameterData(q))
      offered += size_t(std::max<int32>(queue->getPointCount(), 0));
  if (offered > list.capacity()) {
    collectThinned(changes, numSamples, list, queueCounts);
    return;
  }
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes.getParameterData(q);
    if (queue == nullptr) continue;
    const int32_t id = static_cast<int32_t>(queue->getParameterId());
    const int32 points = queue->getPointCount();
    for (int32 p = 0; p < points; ++p) {
      QueuedParamChange change{0, id, 0.0};
      if (readBlockPoint(*queue, p, numSamples, change.offset, change.value) &&
          list.size() < list.capacity())
        list.push_back(change);
    }
  }
}

void sortByOffsetStable(QueuedParamChange* items, size_t count, QueuedParamChange* scratch) {
  if (count < 2) return;
  // Hosts send each queue in offset order, so runs are usually already sorted.
  bool sorted = true;
  for (size_t i = 1; i < count && sorted; ++i) sorted = items[i - 1].offset <= items[i].offset;
  if (sorted) return;
  if (count <= kInsertionLimit || scratch == nullptr) {
    insertionSort(items, count);
    return;
  }
  for (size_t lo = 0; lo < count; lo += kInsertionLimit)
    insertionSort(items + lo, std::min(kInsertionLimit, count - lo));
  QueuedParamChange* from = items;
  QueuedParamChange* to = scratch;
  for (size_t width = kInsertionLimit; width < count; width *= 2) {
    for (size_t lo = 0; lo < count; lo += 2 * width) {
      const size_t mid = std::min(lo + width, count);
      const size_t hi = std::min(lo + 2 * width, count);
      mergeRuns(from, to, lo, mid, hi);
    }
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + count, items);
}

}  // namespace jsfx::vst3
