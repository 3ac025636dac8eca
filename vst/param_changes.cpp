// Stable in-place ordering of a block's parameter points.

#include "vst/param_changes.h"

#include <algorithm>

namespace jsfx::vst3 {
namespace {

constexpr size_t kInsertionLimit = 32;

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
