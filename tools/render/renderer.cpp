// The render loop.
#include "renderer.h"

#include <algorithm>
#include <chrono>
#include "host/process_block.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace render {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Only one or two channels get a named arrangement; any other count maps to 0, an arrangement with
// no speakers.
SpeakerArrangement arrangementFor(int32 channels) {
    return channels == 1 ? SpeakerArr::kMono : channels == 2 ? SpeakerArr::kStereo : 0;
}

}  // namespace

bool renderAudio(vsthost::Plugin& plugin, const Audio& input, const RenderSettings& settings,
                 RenderResult* result, std::string* error) {
    // Channel counts per bus, in bus order; only the first input and the first output bus carry
    // audio below.
    const std::vector<int32> inChannels = plugin.audioChannels(kInput);
    const std::vector<int32> outChannels = plugin.audioChannels(kOutput);
    // The plug-in is refused before any set-up if it has no output bus or its first output bus has
    // no channels.
    if (outChannels.empty() || outChannels[0] < 1) {
        *error = "the plug-in has no audio output";
        return false;
    }
    // Written as !(rate > 0) so a NaN rate is refused as well as zero or a negative rate.
    if (input.channels < 1 || !(input.rate > 0)) {
        *error = "the input has no audio";
        return false;
    }
    std::vector<SpeakerArrangement> ins, outs;
    for (int32 c : inChannels) ins.push_back(arrangementFor(c));
    for (int32 c : outChannels) outs.push_back(arrangementFor(c));
    plugin.setBusArrangements(ins, outs);

    // The sample size is checked before set-up because setupProcessing is given the same size.
    const int32 sampleSize = settings.doublePrecision ? kSample64 : kSample32;
    if (plugin.processor()->canProcessSampleSize(sampleSize) != kResultTrue) {
        *error = settings.doublePrecision ? "the plug-in cannot process 64-bit samples"
                                          : "the plug-in cannot process 32-bit samples";
        return false;
    }
    // A block setting of 0 or less becomes 1, so the loop below always advances.
    const int32 block = std::max(1, settings.block);
    if (plugin.setupProcessing(input.rate, block, sampleSize, kOffline) != kResultOk) {
        *error = "the plug-in refused the set-up";
        return false;
    }
    if (plugin.setActive(true) != kResultOk) {
        *error = "the plug-in refused to activate";
        return false;
    }
    // Processing is switched on only after activation; both are undone in reverse order after the
    // loop.
    plugin.setProcessing(true);

    vsthost::BlockLayout layout;
    layout.sampleSize = sampleSize;
    layout.maxSamples = block;
    layout.inputChannels = inChannels;
    layout.outputChannels = outChannels;
    // Changes beyond these queue limits are not queued; they are counted in droppedChanges below.
    layout.maxParameterQueues = 64;
    layout.maxPointsPerQueue = 256;
    layout.processMode = kOffline;
    vsthost::ProcessBlock io(layout);

    std::vector<TimedChange> changes = settings.changes;
    // A stable sort keeps changes that share a frame in the order the settings list them.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TimedChange& a, const TimedChange& b) { return a.frame < b.frame; });
    size_t nextChange = 0;

    const size_t inputFrames = input.frames();
    const int32 busIn = inChannels.empty() ? 0 : inChannels[0];
    const int32 busOut = outChannels[0];
    result->inputChannelsUsed = std::min<int>(busIn, input.channels);
    std::vector<double> processed;  // interleaved, busOut channels
    // Room for the input plus one block; longer tails, such as a latency above one block, grow the
    // vector as needed.
    processed.reserve((inputFrames + block) * busOut);
    // What a host builds its delay compensation on: the latency after set-up, before audio.
    result->latency = plugin.latencySamples();
    // With compensation the reported latency's worth of silence is processed after the input, for
    // example 1000 input frames and a latency of 64 give 1064 frames.
    size_t total = settings.compensate ? inputFrames + result->latency : inputFrames;
    size_t position = 0;
    bool first = true;
    auto started = std::chrono::steady_clock::now();

    // The first flag forces one process call, with 0 frames, even when there is nothing to render.
    while (position < total || first) {
        // Full blocks, then a shorter last one: a total of 1000 with a block of 512 gives 512 and
        // then 488.
        const int32 n = static_cast<int32>(std::min<size_t>(block, total - position));
        // Every change whose frame falls before the end of this block is queued; changes at or
        // past the total are never queued.
        for (; nextChange < changes.size() && changes[nextChange].frame < position + n; ++nextChange) {
            const TimedChange& c = changes[nextChange];
            // The offset is relative to the block start, for example frame 600 at position 512
            // gives 88.
            const int32 offset = c.frame > position ? static_cast<int32>(c.frame - position) : 0;
            if (io.parameterChanges().add(c.id, offset, c.normalized)) {
                // The controller receives the same value, so its view matches what the processor
                // was sent.
                if (plugin.controller()) plugin.controller()->setParamNormalized(c.id, c.normalized);
            } else {
                ++result->droppedChanges;
            }
        }
        for (int32 c = 0; c < busIn; ++c) {
            // Bus channels past the input's last channel repeat it: a stereo input on a 4-channel
            // bus feeds channels 2 and 3 from input channel 1.
            const int source = std::min<int>(c, input.channels - 1);
            for (int32 f = 0; f < n; ++f) {
                const size_t frame = position + f;
                // Frames past the input's end, the compensation tail, are fed as silence.
                io.setInputSample(0, c, f, frame < inputFrames ? input.samples[frame * input.channels + source] : 0.0);
            }
        }
        io.process(*plugin.processor(), n);
        for (int32 f = 0; f < n; ++f)
            for (int32 c = 0; c < busOut; ++c) processed.push_back(io.outputSample(0, c, f));
        position += n;
        // Host timers are run between blocks so timer-driven work continues during the offline
        // render.
        plugin.host().runLoop().runTimers();
        first = false;
        if (settings.progress && total > 0) settings.progress(static_cast<double>(position) / total);
    }
    result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result->latencyAtEnd = plugin.latencySamples();
    plugin.setProcessing(false);
    plugin.setActive(false);

    // With compensation the first latency frames are dropped, never more than were processed.
    const size_t skip = settings.compensate ? std::min<size_t>(result->latency, position) : 0;
    result->output.channels = busOut;
    result->output.rate = input.rate;
    // Keeps at most inputFrames frames after the skip: 1064 processed frames with a skip of 64
    // keep frames 64 to 1064, the input's 1000.
    result->output.samples.assign(processed.begin() + skip * busOut,
                                  processed.begin() + std::min(position, skip + inputFrames) * busOut);
    return true;
}

}  // namespace render
