// The host's parameter change list: queue reuse, point order, fixed capacity.
#include "host/parameter_changes.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using vsthost::ParameterChanges;

namespace {

struct Point {
    int32 offset;
    double value;
};

// Reads every point in index order. A failed read is reported as a test failure, but a zeroed
// point is still appended.
std::vector<Point> pointsOf(Vst::IParamValueQueue* queue) {
    std::vector<Point> points;
    for (int32 i = 0; i < queue->getPointCount(); ++i) {
        Point p{};
        EXPECT_EQ(queue->getPoint(i, p.offset, p.value), kResultOk);
        points.push_back(p);
    }
    return points;
}

}  // namespace

// Points for one id share one queue in arrival order, and queues appear in order of each id's
// first use.
TEST(ParameterChanges, OneQueuePerIdKeepsPointsInTheOrderAdded) {
    ParameterChanges changes(4, 8);
    EXPECT_TRUE(changes.add(7, 100, 0.25));
    EXPECT_TRUE(changes.add(1000, 0, 1.0));
    EXPECT_TRUE(changes.add(7, 100, 0.5));
    EXPECT_TRUE(changes.add(7, 0, 0.75));  // out of time order on purpose: kept as sent
    ASSERT_EQ(changes.getParameterCount(), 2);
    Vst::IParamValueQueue* seven = changes.getParameterData(0);
    EXPECT_EQ(seven->getParameterId(), 7u);
    auto points = pointsOf(seven);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].offset, 100);
    EXPECT_EQ(points[0].value, 0.25);
    EXPECT_EQ(points[1].value, 0.5);
    // The third point keeps offset 0 even though it came after offset 100: nothing is sorted.
    EXPECT_EQ(points[2].offset, 0);
    EXPECT_EQ(changes.getParameterData(1)->getParameterId(), 1000u);
    // An index equal to the count, and a negative index, both give null.
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    EXPECT_EQ(changes.getParameterData(-1), nullptr);
}

// With two queues of two points each, a third point for id 1 and a third id are both refused.
TEST(ParameterChanges, RefusesBeyondItsCapacityInsteadOfGrowing) {
    ParameterChanges changes(2, 2);
    EXPECT_TRUE(changes.add(1, 0, 0));
    EXPECT_TRUE(changes.add(1, 1, 0));
    EXPECT_FALSE(changes.add(1, 2, 0));  // the queue is full
    EXPECT_TRUE(changes.add(2, 0, 0));
    EXPECT_FALSE(changes.add(3, 0, 0));  // no queue left
    int32 index = -1;
    // The IParameterChanges entry point hits the same queue limit and returns null.
    EXPECT_EQ(changes.addParameterData(3, index), nullptr);

    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_TRUE(changes.add(3, 5, 0.5));  // a cleared list takes new ids
    EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1);
}

TEST(ParameterChanges, UndeliverablePointIsCountedButNotHandedOut) {
    ParameterChanges changes(1, 4);
    ASSERT_TRUE(changes.add(5, 10, 0.1));
    // The extra point raises getPointCount to 2, but getPoint(1) fails.
    changes.queueFor(5)->addUndeliverablePoint(20, 0.2);
    Vst::IParamValueQueue* queue = changes.getParameterData(0);
    ASSERT_EQ(queue->getPointCount(), 2);
    int32 offset = -1;
    Vst::ParamValue value = -1;
    EXPECT_EQ(queue->getPoint(1, offset, value), kResultFalse);
    EXPECT_EQ(queue->getPoint(2, offset, value), kResultFalse);
    // A failed read leaves its outputs untouched.
    EXPECT_EQ(offset, -1);
}
