// Command line of the renderer.
#pragma once
#include <string>
#include <vector>

namespace render {

// One --set: a parameter (title or id) takes a value (a plain number or a display text), from
// the start or, with a time, from that many seconds into the input.
struct ParameterSetting {
    std::string parameter;
    std::string value;
    double atSeconds = -1;  // -1: from the start
};

struct Options {
    std::string input;   // empty: the built-in test signal
    std::string output;  // empty: nothing is written
    std::string plugin;  // empty: the bundle built beside the tool
    std::vector<ParameterSetting> settings;
    std::string loadState, saveState;
    bool compensate = false;
    int block = 512;
    bool doublePrecision = false;
    std::string bits = "24";  // 16, 24 or 32f
    double seconds = 4;       // length of the built-in signal
    double rate = 48000;      // rate of the built-in signal
    bool list = false;
    bool progress = true;
    bool help = false;
};

// False with a message when the command line is not usable.
bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error);
std::string usageText(const std::string& program);

}  // namespace render
