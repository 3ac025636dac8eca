#pragma once
// What the module entry points record: the module's handle and the folder it was loaded from.
// The exported entry functions themselves live in the bundle's entry file and call these.

#include <string>

namespace jsfx::vst3 {

// Counts one entry; the first one records the handle.
void moduleEntered(void* sharedLibraryHandle);
// Counts one exit; false for an exit without a matching entry.
bool moduleExited();

// The handle the host passed to ModuleEntry (null before, or when loaded without it).
void* moduleHandle();
// The folder holding the loaded module file, "" when unknown.
std::string moduleFolder();
// How many ModuleEntry (or InitDll) calls are not yet matched by an exit.
int moduleEntryCount();

}  // namespace jsfx::vst3
