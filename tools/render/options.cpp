// Command-line parsing of the renderer; numbers are read in the C locale.
#include "options.h"

#include <locale>
#include <sstream>

namespace render {

namespace {

// The classic locale makes "0.5" read the same whatever the user's locale is.
bool readNumber(const std::string& text, double* out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // The whole text must be consumed. "12" passes, while "12x", "12 " and an empty text fail,
    // because text is left over or nothing was read.
    if (in.fail() || !in.eof()) return false;
    *out = value;
    return true;
}

// NAME=VALUE or NAME@SECONDS=VALUE.
bool parseSetting(const std::string& text, ParameterSetting* setting, std::string* error) {
    // The split is at the first '=', so the value may itself contain '='. For example, "mode=a=b"
    // gives the value "a=b".
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "--set needs NAME=VALUE or NAME@SECONDS=VALUE, got '" + text + "'";
        return false;
    }
    std::string name = text.substr(0, eq);
    // An empty value such as "gain=" is accepted here and left for the value resolution to reject.
    setting->value = text.substr(eq + 1);
    const size_t at = name.rfind('@');
    if (at != std::string::npos) {
        double seconds = 0;
        // Written as !(seconds >= 0) so that NaN is rejected along with negative times.
        if (!readNumber(name.substr(at + 1), &seconds) || !(seconds >= 0)) {
            *error = "bad time in --set '" + text + "'";
            return false;
        }
        setting->atSeconds = seconds;
        name.resize(at);
    }
    if (name.empty()) {
        *error = "--set without a parameter name: '" + text + "'";
        return false;
    }
    setting->parameter = name;
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and moves i past it. At the end of args
        // it sets the error message instead.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        // The negated range test rejects NaN as well as values outside [minimum, maximum].
        auto number = [&](double* out, double minimum, double maximum) {
            std::string text;
            if (!value(&text)) return false;
            if (!readNumber(text, out) || !(*out >= minimum && *out <= maximum)) {
                *error = "bad value for " + a + ": '" + text + "'";
                return false;
            }
            return true;
        };
        double n = 0;
        // --help only sets a flag and parsing goes on, so a bad option later on the line still
        // fails.
        if (a == "-h" || a == "--help") {
            options->help = true;
        } else if (a == "-o" || a == "--output") {
            if (!value(&options->output)) return false;
        } else if (a == "-p" || a == "--plugin") {
            if (!value(&options->plugin)) return false;
        } else if (a == "-s" || a == "--set") {
            std::string text;
            ParameterSetting setting;
            if (!value(&text) || !parseSetting(text, &setting, error)) return false;
            options->settings.push_back(setting);
        } else if (a == "--load-state") {
            if (!value(&options->loadState)) return false;
        } else if (a == "--save-state") {
            if (!value(&options->saveState)) return false;
        } else if (a == "-c" || a == "--compensate") {
            options->compensate = true;
        } else if (a == "-b" || a == "--block") {
            // The block must be a whole number. "512.5" passes number() but fails the integer
            // check.
            if (!number(&n, 1, 65536) || n != static_cast<int>(n)) {
                // The message from number() is kept when it set one. The error is still empty only
                // in the non-integer case, given that the caller passes it in empty.
                if (error->empty()) *error = "bad value for " + a;
                return false;
            }
            options->block = static_cast<int>(n);
        } else if (a == "--double") {
            options->doublePrecision = true;
        } else if (a == "--bits") {
            // The text is stored before it is checked, so on failure options->bits holds the
            // rejected text.
            if (!value(&options->bits)) return false;
            if (options->bits != "16" && options->bits != "24" && options->bits != "32f") {
                *error = "--bits takes 16, 24 or 32f";
                return false;
            }
        } else if (a == "--seconds") {
            if (!number(&options->seconds, 0.01, 3600)) return false;
        } else if (a == "--rate") {
            if (!number(&options->rate, 8000, 384000)) return false;
        } else if (a == "--list") {
            options->list = true;
        } else if (a == "--no-progress") {
            options->progress = false;
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    // The first file is the input and an optional second one is the output.
    if (positional.size() > 2) {
        *error = "too many files: give INPUT and at most one OUTPUT";
        return false;
    }
    if (!positional.empty()) options->input = positional[0];
    if (positional.size() == 2) {
        // The output may come from -o or from the second file, but not from both.
        if (!options->output.empty()) {
            *error = "two outputs given";
            return false;
        }
        options->output = positional[1];
    }
    return true;
}

std::string usageText(const std::string& program) {
    return "usage: " + program + " [options] [INPUT [OUTPUT]]\n"
           "Processes INPUT (WAV, FLAC or AIFF; without one, a built-in test signal) through a VST3\n"
           "bundle and prints a summary.\n"
           "  -o, --output FILE          write the result (format from the extension)\n"
           "  -p, --plugin PATH          the .vst3 bundle (default: the one built with this tool)\n"
           "  -s, --set NAME=VALUE       set a parameter by title or id; VALUE is a plain value or\n"
           "                             a display text such as On\n"
           "  -s, --set NAME@SEC=VALUE   change it at SEC seconds into the input, sample-accurately\n"
           "      --load-state FILE      load a saved state before processing\n"
           "      --save-state FILE      save the state after processing\n"
           "  -c, --compensate           remove the reported latency from the output\n"
           "  -b, --block N              block size in samples (default 512)\n"
           "      --double               process 64-bit samples\n"
           "      --bits 16|24|32f       output sample format (default 24)\n"
           "      --seconds S            length of the built-in signal (default 4)\n"
           "      --rate HZ              rate of the built-in signal (default 48000)\n"
           "      --list                 list the parameters and exit\n"
           "      --no-progress          no progress bar\n";
}

}  // namespace render
