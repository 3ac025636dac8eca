#pragma once
// String handles of the effect: its named strings (handle 90000 + k) from one list, and the
// numbers of the literal strings (handle 10000 + k) that the interface names in code.

#include "jsfx/program.h"

// The named strings in handle order: the one list from which the name table and the handle
// constants are built.
#define LINEARVXR_NAMED_STRINGS(X) \
  X(lo_ver)                        \
  X(ub_folder)                     \
  X(name_byte)                     \
  X(pt_tail)                       \
  X(pt_char)                       \
  X(pt_byte)                       \
  X(pt_measure)                    \
  X(pt_visible)                    \
  X(name_edit)                     \
  X(name_show)                     \
  X(kv)                            \
  X(fv)                            \
  X(pname)                         \
  X(kw)                            \
  X(pm_label)                      \
  X(name_label)                    \
  X(pm_label2)                     \
  X(zk_l)

namespace linear_vxr {
namespace str {

enum NamedIndex : int {
#define LINEARVXR_NAMED_INDEX(name) k_##name,
  LINEARVXR_NAMED_STRINGS(LINEARVXR_NAMED_INDEX)
#undef LINEARVXR_NAMED_INDEX
  kNamedCount
};

// The handle of named string k and of literal k.
constexpr double named(NamedIndex k) { return jsfx::Program::kNamedBase + k; }
constexpr double literal(int k) { return jsfx::Program::kLiteralBase + k; }

constexpr double kLoVer = named(k_lo_ver);
constexpr double kKv = named(k_kv);
constexpr double kFv = named(k_fv);
constexpr double kPname = named(k_pname);
constexpr double kKw = named(k_kw);
constexpr double kZkL = named(k_zk_l);
constexpr double kNameEdit = named(k_name_edit);  // the name dialog's text

// Literal numbers (literals.cpp) that the interface draws or formats with.
enum Literal : int {
  kLitVersion = 7,
  kLitKnobCaptions = 60,  // five: Depth, Time, Upward, Downward, Mix
  kLitTitle = 65,
  kLitEmpty = 66,
  kLitByteFormat = 67,  // "%c"
  kLitUserLabel = 68,  // "User %d"
  kLitArial = 69,
  // The name dialog. A pair is the Russian text followed by the English one.
  kLitNameTitle = 70,        // pair
  kLitNamePlaceholder = 72,  // pair
  kLitCancel = 74,           // pair
  kLitNameSave = 76,         // pair
  kLitSave = 77,
  kLitZeroGain = 78,
  kLitSignedGain = 79,
  kLitPercent = 80,
  kLitCopyToB = 81,
  kLitDbSuffix = 82,
  kLitA = 83,
  kLitB = 84,
  kLitCopyToA = 85,
  kLitNoPreset = 86,
  kLitInteger = 87,
  kLitLineHeightProbe = 88,
  kLitBandNames = 89,  // three: LOW, MID, HIGH
  kLitSolo = 92,
  kLitMute = 93,
  kLitHz = 94,
  kLitKhz = 95,
  kLitNew = 96,
  kLitOld = 97,
  kLitAuto = 98,
  kLitIn = 99,
  kLitOut = 100,
  kLitHelpButton = 101,
  // The preset menus and the delete confirmation.
  kLitFactory = 102,
  kLitUser = 103,
  kLitSubmenuMark = 104,
  kLitSaveCurrentAsNew = 105,
  kLitBankFull = 106,       // "%d presets: delete one first"
  kLitReplace = 107,        // "Replace \"%s\""
  kLitSaveAsNew = 108,
  kLitDeleteTitle = 109,    // pair
  kLitDeleteNote = 111,     // pair
  kLitDeleteButton = 113,   // pair
  // The About box. A pair is the Russian text followed by the English one.
  kLitAboutTagline = 115,            // pair
  kLitMakerLines = 117,              // five; the third opens the maker's web page
  kLitHelpLanguage = 122,            // pair
  kLitLanguageNames = 124,           // two: English, Russian
  kLitWindowSize = 126,              // pair
  kLitZoomPercent = 128,
  kLitHostSizesWindow = 129,         // pair
  kLitClickElsewhereToClose = 131,   // pair
  kLitClickAnywhereToClose = 133,    // pair

  // 135-150: what the presets folder did with a change
  kLitUnsavedMark = 135,     // pair: "%s (not saved)"
  kLitFolderBusy = 137,      // pair
  kLitNotSaved = 139,        // pair: "Not saved: %s"
  kLitNotDeleted = 141,      // pair: "Not deleted: %s"
  kLitFolderDenied = 143,    // pair
  kLitFolderFull = 145,      // pair
  kLitFolderFailed = 147,    // pair
  kLitWaitingForRoom = 149,  // pair: "%d more wait for a free place"
};

}  // namespace str
}  // namespace linear_vxr
