// Runs audio through a plug-in instance block by block, as a host's offline bounce does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "audio_file.h"
#include "host/plugin.h"

namespace render {

// A parameter change at an input frame (frame 0: from the start).
struct TimedChange {
    size_t frame = 0;
    Steinberg::Vst::ParamID id = 0;
    double normalized = 0;
};

struct RenderSettings {
    int block = 512;
    bool doublePrecision = false;
    // Feed the reported latency's worth of silence after the input and drop as many frames from
    // the front, so the output lines up with the input and has its length.
    bool compensate = false;
    std::vector<TimedChange> changes;
    std::function<void(double fraction)> progress;  // called after each block
};

struct RenderResult {
    Audio output;
    uint32_t latency = 0;        // reported after set-up, before the first block
    uint32_t latencyAtEnd = 0;   // reported after the last block
    double seconds = 0;          // wall time of the processing loop
    size_t droppedChanges = 0;   // changes that did not fit a block's queues
    int inputChannelsUsed = 0;   // the main input bus's channels fed from the input
};

// Sets the plug-in up for the input's rate, activates it, processes the whole input and
// deactivates it again. The input's first channels feed the main input bus (a mono input
// feeds every channel); the output has the main output bus's channels.
bool renderAudio(vsthost::Plugin& plugin, const Audio& input, const RenderSettings& settings,
                 RenderResult* result, std::string* error);

}  // namespace render
