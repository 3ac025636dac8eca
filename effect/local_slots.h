#pragma once
// The local slots (userLocals) that the signal path keeps between calls.

namespace linear_vxr {
namespace slot {

constexpr int kPartitioned = 2;     // 1 when the split runs as a partitioned convolution
constexpr int kPartitionCount = 3;  // partitions of blk taps that cover 2 x half + 1 taps
constexpr int kRingPosition = 4;    // spectrum ring slot of the newest input block
constexpr int kLowFirst = 5;        // partitions of the low kernel that hold taps
constexpr int kLowLast = 6;
constexpr int kHighFirst = 7;       // and of the high kernel
constexpr int kHighLast = 8;
// 1 while a kernel waits for its design at the next block step (designPendingKernels).
constexpr int kLowKernelPending = 9;
constexpr int kHighKernelPending = 10;

}  // namespace slot
}  // namespace linear_vxr
