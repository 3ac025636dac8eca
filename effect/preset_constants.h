#pragma once
// The shapes of the preset records, the shared user bank and the saved state: counts, marks
// and tags that the presets, the bank and @serialize agree on.

namespace linear_vxr {
namespace presets {

constexpr int kRecordSize = 32;  // used marker + 31 slider values
constexpr int kSlotCount = 100;  // A, B, 98 user presets
constexpr int kSlotA = 0;
constexpr int kSlotB = 1;
constexpr int kFirstUserSlot = 2;
constexpr int kUserCount = 98;
constexpr int kFactoryCount = 7;
constexpr int kCurrentFactoryBase = 100;  // preset_current of factory preset 0
constexpr int kNameLength = 64;           // character codes per user name, 0 after the last
constexpr int kNameMaxBytes = 63;

// The user bank in gmem: a magic value, a revision, then 98 items of a record and a name.
constexpr double kBankBase = 1000;
constexpr double kBankMagic = 7342;
constexpr int kBankItemsOffset = 16;

// Tags of the saved state: the current form's first value, its names part, and the first
// values of the older forms it still reads.
constexpr double kStateMark = -7342;
constexpr double kNamesTag = -7343;
// After the names: presets this instance keeps but has no free slot for, written only when
// there are any (a reader that knows nothing of them stops before).
constexpr double kWaitingTag = -7344;
constexpr double kFormatTag = 7306;
constexpr int kOldSlotCount = 10;  // slots of the older forms: A, B, user presets 0..7
constexpr int kOldUserCount = 8;
constexpr int kOldestRecordSize = 24;

}  // namespace presets
}  // namespace linear_vxr
