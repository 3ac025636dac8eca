// The stable offset ordering of a block's parameter points.

#include "vst/param_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace jsfx::vst3 {
namespace {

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
