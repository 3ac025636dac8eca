// Turning the command line's --set texts into timed parameter changes for one plug-in.
#pragma once
#include <string>
#include <vector>
#include "host/plugin.h"
#include "options.h"
#include "renderer.h"

namespace render {

// A value text for one parameter: the controller's own parse (list names, numbers with
// units); else, for a parameter of a few steps, the step whose display text it is (the "On"
// of a switch); else a plain number converted by the controller. False when none fits.
bool resolveValue(const vsthost::Plugin& plugin, const vsthost::ParameterDescription& parameter,
                  const std::string& text, double* normalized);

// Every setting as a change at its frame (seconds x rate, rounded). False with a message for
// an unknown parameter or an unusable value.
bool resolveSettings(const vsthost::Plugin& plugin, const std::vector<ParameterSetting>& settings, double rate,
                     std::vector<TimedChange>* changes, std::string* error);

}  // namespace render
