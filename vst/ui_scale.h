#pragma once
// The editor's zoom file: one per effect, shared by every instance and host of the user,
// named after the effect's display name ("<base name>-ui-scale.txt") in the preferences
// folder, holding one decimal number and a line feed. Without a preferences folder the zoom
// reads as 1 and is never written.
//
// Threads: user-interface thread (the controller's editor calls).

#include <string>

namespace jsfx::vst3 {

constexpr double kMinUiZoom = 0.5;
constexpr double kMaxUiZoom = 2.0;

// The display name cut before the first blank that is followed by "(" or by "v" and a digit,
// with "/", ":" and "\" replaced by "_"; "plugin" when nothing is left (or for null).
std::string pluginFileBaseName(const char* displayName);
// The zoom file of the effect, "" without a preferences folder.
std::string uiScaleFilePath(const char* displayName);

// The zoom stored in text: the number at its start when it lies in 0.5..2, else 1.
double parseUiScale(const std::string& text);
// The file's contents for a zoom: shortest form with six significant digits, then "\n".
std::string formatUiScale(double zoom);

// The zoom from the effect's file (1 when there is none or it holds no usable number).
double readUiScale(const char* displayName);
// Writes the zoom file, creating its folder; false when that fails (nothing is reported).
bool writeUiScale(const char* displayName, double zoom);

}  // namespace jsfx::vst3
