// The program frame: construction, the name table built from variable_list.h, the variable
// lookup by halving, the reset and the enumeration.

#include <array>
#include <cstring>

#include "effect/linear_vxr_program.h"

namespace linear_vxr {

// A member's slot is its byte offset in Variables over sizeof(double), the index variableAt adds
// to the block seen as doubles; a member 24 bytes in is slot 3.
#define LINEARVXR_SLOT(member) int32_t(offsetof(Variables, member) / sizeof(double))
#define LINEARVXR_ENTRY(name) {#name, LINEARVXR_SLOT(name)},
// An object member is named "object.member", and its slot is the object's offset plus the member's
// offset within Biquad.
#define LINEARVXR_OBJECT_MEMBER(object, member) \
  {#object "." #member,                         \
   int32_t((offsetof(Variables, object) + offsetof(Biquad, member)) / sizeof(double))},
#define LINEARVXR_OBJECT_ENTRIES(object)      \
  LINEARVXR_OBJECT_MEMBER(object, a1)         \
  LINEARVXR_OBJECT_MEMBER(object, a2)         \
  LINEARVXR_OBJECT_MEMBER(object, b0)         \
  LINEARVXR_OBJECT_MEMBER(object, b1)         \
  LINEARVXR_OBJECT_MEMBER(object, b2)         \
  LINEARVXR_OBJECT_MEMBER(object, z1)         \
  LINEARVXR_OBJECT_MEMBER(object, z2)

// findVariable halves over this table with strcmp, so LINEARVXR_VARIABLES must list the names in
// strcmp order or lookups miss.
const VariableEntry VariableTable[kNamedVariableCount] = {
    LINEARVXR_VARIABLES(LINEARVXR_ENTRY, LINEARVXR_OBJECT_ENTRIES)};

#undef LINEARVXR_OBJECT_ENTRIES
#undef LINEARVXR_OBJECT_MEMBER
#undef LINEARVXR_ENTRY

// The -1 at the end is the sentinel at which resetVariables stops; being constexpr, the list can
// be built at compile time.
static constexpr std::array<int32_t, kLocalSlotCount + 1> makeLocalSlotList() {
  std::array<int32_t, kLocalSlotCount + 1> list{};
  for (int32_t i = 0; i < kLocalSlotCount; ++i) list[size_t(i)] = LINEARVXR_SLOT(userLocals) + i;
  list[kLocalSlotCount] = -1;
  return list;
}

#undef LINEARVXR_SLOT

const std::array<int32_t, kLocalSlotCount + 1> LocalSlotList = makeLocalSlotList();

}  // namespace linear_vxr

using linear_vxr::kNamedVariableCount;
using linear_vxr::VariableTable;

LinearVXR_Program::LinearVXR_Program()
    : jsfx::Program(linear_vxr::literalTable(), linear_vxr::kLiteralCount,
                    linear_vxr::NamedStringList, linear_vxr::kNamedStringCount, 0, 0x800000) {
  // Every effect variable starts at 0.0 (the member initialisers); the table of embedded
  // files is empty.
  setEmbeddedFiles(linear_vxr::kEmbeddedFiles, 0);
}

// The whole program is still there: its queued bank work is done before the base goes.
LinearVXR_Program::~LinearVXR_Program() { finishBankWork(); }

static double* variableAt(linear_vxr::Variables* block, int32_t member) {
  return reinterpret_cast<double*>(block) + member;
}

// The search keeps a half-open range [lower, upper). A name outside the table, or a miss, falls
// through to the base lookup; a null name returns null at once.
double* LinearVXR_Program::findVariable(const char* name) {
  if (name == nullptr) return nullptr;
  int lower = 0, upper = kNamedVariableCount;
  while (lower < upper) {
    const int middle = (lower + upper) / 2;
    const int c = std::strcmp(name, VariableTable[middle].name);
    if (c == 0) return variableAt(this, VariableTable[middle].member);
    if (c < 0)
      upper = middle;
    else
      lower = middle + 1;
  }
  return Program::findVariable(name);
}

void LinearVXR_Program::resetVariables() {
  // The user locals are not in the table, so they are zeroed by the separate slot list.
  for (const linear_vxr::VariableEntry& e : VariableTable) *variableAt(this, e.member) = 0.0;
  for (const int32_t* slot = linear_vxr::LocalSlotList.data(); *slot >= 0; ++slot)
    *variableAt(this, *slot) = 0.0;
}

void LinearVXR_Program::enumerateVariables(void (*callback)(const char*, double*, void*),
                                           void* user) {
  // Only the named table entries are reported; the user local slots are not.
  for (const linear_vxr::VariableEntry& e : VariableTable)
    callback(e.name, variableAt(this, e.member), user);
}
