#pragma once
// The detector split and the loudness weighting as four-lane biquad groups. Each group
// holds four sections side by side, so that one pass of vector arithmetic runs all four:
//   stage 1  lpa_l lpa_r hpa_l hpa_r   on  xl xr xl xr
//   stage 2  lpb_l lpb_r hpb_l hpb_r   ->  lo_l lo_r hi_l hi_r
//   stage 3  mla_l mla_r tha_l tha_r   on  hi_l hi_r hi_l hi_r
//   stage 4  mlb_l mlb_r thb_l thb_r   ->  mi_l mi_r to_l to_r
//   weight 1 kis_l kis_r kos_l kos_r   on  dry_l dry_r o_l o_r
//   weight 2 kih_l kih_r koh_l koh_r   ->  the K-weighted input and output
// The arithmetic is that of biquadProcess, lane by lane (signal_frames.h runs them).
//
// The bank lives in the memory array (layout::kFilterBank) and carries the running states;
// the filter objects of the program hold the designs and, once per block, a copy of the
// states (LinearVXR_Program::packFilterBank / unpackFilterStates).

#include <cstdint>

namespace linear_vxr {

struct BiquadGroup {
  double b0[4], b1[4], b2[4], a1[4], a2[4], z1[4], z2[4];
};

enum BiquadGroupIndex : int { kStage1, kStage2, kStage3, kStage4, kWeight1, kWeight2, kGroups };

}  // namespace linear_vxr
