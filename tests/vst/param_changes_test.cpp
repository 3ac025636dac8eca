// The collection of a block's parameter points into a list of fixed capacity, and their
// stable offset ordering.

#include "vst/param_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "test_host.h"

namespace jsfx::vst3 {
namespace {

TEST(CollectBlockPoints, ThinningTakesOnlyPointsTheHostDeliversInsideTheBlock) {
  // Two queues over a list of 8: the first ends with a point the host fails to deliver and one
  // past the block, which leave its last taken point at offset 57.
  testing_vst::ParamChanges changes;
  testing_vst::ParamQueue& first = changes.add(1, 0, 0.0);
  Steinberg::int32 index = 0;
  for (int p = 1; p < 20; ++p) first.addPoint(p * 3, p / 100.0, index);
  first.addPoint(61, 0.9, index);
  first.failing = {20};
  first.addPoint(64, 0.95, index);  // past the 64-frame block
  testing_vst::ParamQueue& second = changes.add(2, 5, 0.5);
  second.addPoint(5, 0.6, index);  // overrides the first at the same offset
  std::vector<QueuedParamChange> list;
  list.reserve(8);
  std::vector<int32_t> counts(4);
  collectBlockPoints(changes, 64, list, counts);
  ASSERT_EQ(list.size(), 8u);
  // Seven of the first queue's 20 taken points, each ending an equal stretch, then the second's.
  const std::vector<int32_t> offsets = {6, 15, 24, 33, 42, 51, 57, 5};
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].offset, offsets[i]) << i;
  EXPECT_EQ(list[6].id, 1);
  EXPECT_EQ(list[6].value, 0.19);
  EXPECT_EQ(list[7].id, 2);
  EXPECT_EQ(list[7].value, 0.6);
}

TEST(SortByOffsetStable, MatchesAStableSortForAnyShape) {
  std::mt19937 random(7);
  for (size_t count : {0u, 1u, 2u, 31u, 32u, 33u, 64u, 100u, 1000u, 4096u}) {
    for (int spread : {1, 4, 512}) {
      std::vector<QueuedParamChange> items(count);
      for (size_t i = 0; i < count; ++i)
        items[i] = {int32_t(random() % unsigned(spread)), int32_t(i), double(i)};
      std::vector<QueuedParamChange> expected = items;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const auto& a, const auto& b) { return a.offset < b.offset; });
      std::vector<QueuedParamChange> scratch(count);
      sortByOffsetStable(items.data(), count, scratch.data());
      for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(items[i].offset, expected[i].offset) << count << " " << spread << " " << i;
        ASSERT_EQ(items[i].id, expected[i].id) << count << " " << spread << " " << i;
      }
    }
  }
}

TEST(SortByOffsetStable, QueuesInReadOrderStayInReadOrderAtEqualOffsets) {
  // Two queues read one after the other, both with a point at 100.
  std::vector<QueuedParamChange> items = {{100, 1, 0.1}, {300, 1, 0.2}, {0, 2, 0.3}, {100, 2, 0.4}};
  sortByOffsetStable(items.data(), items.size(), nullptr);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, 2);
  EXPECT_EQ(items[1].value, 0.1);
  EXPECT_EQ(items[2].value, 0.4);
  EXPECT_EQ(items[3].offset, 300);
}

}  // namespace
}  // namespace jsfx::vst3
