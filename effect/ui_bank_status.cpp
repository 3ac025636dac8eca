// What the interface says of the presets folder: why presets wait to be saved, why a save or a
// delete could not be made, in the help language. The preset menu shows it as the last line of
// the user list; the name dialog and the delete confirmation show a refusal of their own.

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"

using jsfx::PresetFolderError;
using linear_vxr::callBuiltin;
namespace str = linear_vxr::str;

double LinearVXR_Program::folderErrorText(PresetFolderError error) {
  switch (error) {
    case PresetFolderError::kBusy:
      return textInHelpLanguage(str::kLitFolderBusy);
    case PresetFolderError::kDenied:
      return textInHelpLanguage(str::kLitFolderDenied);
    case PresetFolderError::kFull:
      return textInHelpLanguage(str::kLitFolderFull);
    default:
      return textInHelpLanguage(str::kLitFolderFailed);
  }
}

bool LinearVXR_Program::bankStatusCaption(double string) {
  const linear_vxr::BankWork& work = bankWork;
  if (work.deleteError != PresetFolderError::kNone) {
    callBuiltin(jsfx::sprintf, this, {string, textInHelpLanguage(str::kLitNotDeleted),
                                      folderErrorText(work.deleteError)});
    return true;
  }
  if (!work.saves.empty() && work.error == PresetFolderError::kBusy) {
    copyString(string, textInHelpLanguage(str::kLitFolderBusy));
    return true;
  }
  if (!work.saves.empty() && work.error != PresetFolderError::kNone) {
    callBuiltin(jsfx::sprintf, this, {string, textInHelpLanguage(str::kLitNotSaved),
                                      folderErrorText(work.error)});
    return true;
  }
  if (const int waiting = work.waitingForRoom(); waiting > 0) {
    callBuiltin(jsfx::sprintf, this,
                {string, textInHelpLanguage(str::kLitWaitingForRoom), double(waiting)});
    return true;
  }
  return false;
}
