// The user presets' names: 64 character codes per preset (UTF-8 bytes, 0 after the last),
// their text form, the label shown for an unnamed preset, and the commit of the name dialog.

#include <string>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/preset_constants.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/string_edit.h"

namespace presets = linear_vxr::presets;

namespace {

constexpr double kLiteralUserLabel = linear_vxr::str::literal(linear_vxr::str::kLitUserLabel);

}  // namespace

double LinearVXR_Program::setUserName(double k, double string) {
  const double base = user_names + k * user_name_len;
  for (int i = 0; i < presets::kNameLength; ++i) cell(base + i) = 0;
  jsfx::StringAccess access(this);
  const std::string* s = readString(string);
  if (s == nullptr) return 0;
  // Cut at 63 bytes, possibly inside a multi-byte character, as the bank stores it.
  const size_t n =
      s->size() < size_t(presets::kNameMaxBytes) ? s->size() : size_t(presets::kNameMaxBytes);
  for (size_t i = 0; i < n; ++i)
    cell(base + double(i)) = double(static_cast<unsigned char>((*s)[i]));
  return 0;
}

double LinearVXR_Program::userNameToString(double k, double string) {
  const double base = user_names + k * user_name_len;
  // The name's bytes go straight into the string; editString grows it outside the lock.
  const auto length = [&](const std::string&) {
    size_t n = 0;
    while (n < size_t(presets::kNameMaxBytes) && cell(base + double(n)) > 0) ++n;
    return n;
  };
  jsfx::editString(this, string, length, [&](std::string& s) {
    s.clear();
    for (size_t i = 0, n = length(s); i < n; ++i)  // as "%c" formats each code
      s.push_back(char(jsfx::toIntSaturated(cell(base + double(i))) & 0xFF));
  });
  return 0;
}

double LinearVXR_Program::userPresetLabel(double k, double string) {
  userNameToString(k, string);
  if (jsfx::strlen(this, &string) == 0)
    linear_vxr::callBuiltin(jsfx::sprintf, this, {string, kLiteralUserLabel, k + 1});
  return 0;
}

double LinearVXR_Program::commitNameEntry() {
  if (name_edit_slot < 0) return 0;
  // Another editor may have changed the bank since this frame's poll; taking its change in
  // now keeps the next poll from overwriting the name stored here before it is published.
  pollBank();
  if (nameEntryAsNew && snapUsed(snap_user + name_edit_slot) != 0) {
    // The free slot this dialog was opened for was taken meanwhile: the first free one
    // instead, and nothing saved (no preset overwritten) when none is left.
    name_edit_slot = firstFreeUserSlot();
    if (name_edit_slot < 0) return 0;
  } else if (!nameEntryAsNew) {
    // The preset this dialog replaces may show in another slot by now: one that waited to be
    // saved and went into another slot, its own being taken meanwhile. The Replace follows it.
    const double at = userPresetShowing(replacedPreset, name_edit_slot);
    if (at >= 0) name_edit_slot = at;
  }
  double edit = linear_vxr::str::kNameEdit;
  if (jsfx::strlen(this, &edit) == 0)
    linear_vxr::callBuiltin(jsfx::sprintf, this, {edit, kLiteralUserLabel, name_edit_slot + 1});
  setUserName(name_edit_slot, edit);
  name_saved_slot = name_edit_slot;
  name_edit_slot = -1;
  return 0;
}
