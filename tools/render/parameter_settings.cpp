// Resolution of --set texts through the plug-in's controller.
#include "parameter_settings.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>

namespace render {

// Tries the three readings in order, and the first that succeeds sets normalized.
bool resolveValue(const vsthost::Plugin& plugin, const vsthost::ParameterDescription& p, const std::string& text,
                  double* normalized) {
    if (plugin.parseValueText(p.id, text, normalized)) return true;
    // Step names are tried only for parameters of 1 to 128 steps. Step k sits at k / stepCount, so
    // a switch with stepCount 1 tries 0 and 1.
    if (p.stepCount > 0 && p.stepCount <= 128) {
        for (int32_t k = 0; k <= p.stepCount; ++k) {
            const double value = static_cast<double>(k) / p.stepCount;
            // Compared case-insensitively, so "on" matches a display text of "On".
            if (strcasecmp(plugin.valueText(p.id, value).c_str(), text.c_str()) == 0) {
                *normalized = value;
                return true;
            }
        }
    }
    char* end = nullptr;
    const double plain = std::strtod(text.c_str(), &end);
    // The number must fill the whole text and be finite, so "3dB" and "inf" fail here.
    if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(plain)) return false;
    *normalized = plugin.plainToNormalized(p.id, plain);
    return true;
}

bool resolveSettings(const vsthost::Plugin& plugin, const std::vector<ParameterSetting>& settings, double rate,
                     std::vector<TimedChange>* changes, std::string* error) {
    for (const ParameterSetting& s : settings) {
        const vsthost::ParameterDescription* p = plugin.findParameter(s.parameter);
        if (!p) {
            *error = "no parameter named '" + s.parameter + "' (see --list)";
            return false;
        }
        TimedChange change;
        change.id = p->id;
        if (!resolveValue(plugin, *p, s.value, &change.normalized)) {
            *error = "'" + s.value + "' is not a value of " + p->title;
            return false;
        }
        // A time of 0 and no time at all (-1) both give frame 0. For example, 1.5 s at 48000 Hz
        // gives frame 72000.
        change.frame = s.atSeconds > 0 ? static_cast<size_t>(std::llround(s.atSeconds * rate)) : 0;
        changes->push_back(change);
    }
    return true;
}

}  // namespace render
