#pragma once
// The effect's own variables as one plain block of doubles, laid out from variable_list.h:
// the named variables in name order, then the slots of the user functions' parameters and
// locals. Kept as a standard-layout struct so each variable has a fixed offset in the block.

#include <array>
#include <cstddef>
#include <cstdint>

#include "effect/variable_list.h"

namespace linear_vxr {

// One biquad section (transposed direct form II): coefficients normalised to a0 = 1 and
// the two states, in the name order of the members.
struct Biquad {
  double a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0, z1 = 0.0, z2 = 0.0;
};

// Counted from the list: a plain variable is one name, a filter object seven.
#define LINEARVXR_COUNT_VARIABLE(name) +1
#define LINEARVXR_COUNT_OBJECT(name) +7
constexpr int kNamedVariableCount =
    0 LINEARVXR_VARIABLES(LINEARVXR_COUNT_VARIABLE, LINEARVXR_COUNT_OBJECT);
#undef LINEARVXR_COUNT_VARIABLE
#undef LINEARVXR_COUNT_OBJECT
constexpr int kLocalSlotCount = 314;

struct Variables {
#define LINEARVXR_DECLARE_VARIABLE(name) double name = 0.0;
#define LINEARVXR_DECLARE_OBJECT(name) Biquad name;
  LINEARVXR_VARIABLES(LINEARVXR_DECLARE_VARIABLE, LINEARVXR_DECLARE_OBJECT)
#undef LINEARVXR_DECLARE_VARIABLE
#undef LINEARVXR_DECLARE_OBJECT

  // Parameters and locals of the user functions: unnamed, they keep their values between
  // calls like every other variable.
  double userLocals[kLocalSlotCount] = {};
};

static_assert(sizeof(Biquad) == 7 * sizeof(double), "a filter object is seven doubles");
static_assert(sizeof(Variables) == (kNamedVariableCount + kLocalSlotCount) * sizeof(double),
              "the variable block holds exactly the named variables and the local slots");

// One entry of the name table: a variable's JSFX name and its offset in doubles from the
// start of the variable block.
struct VariableEntry {
  const char* name;
  int32_t member;
};

extern const VariableEntry VariableTable[kNamedVariableCount];
// Offsets of the local slots in ascending order, ended by -1.
extern const std::array<int32_t, kLocalSlotCount + 1> LocalSlotList;

}  // namespace linear_vxr
