// zamp-render: processes an audio file (or a built-in test signal) through a VST3 bundle.
#include <unistd.h>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include "audio_file.h"
#include "host/module.h"
#include "host/plugin.h"
#include "levels.h"
#include "options.h"
#include "parameter_settings.h"
#include "renderer.h"
#include "test_signal.h"

namespace {

using namespace render;

// Prints the message under the tool's name and returns exit status 1 for main to return.
int failure(const std::string& message) {
    std::fprintf(stderr, "zamp-render: %s\n", message.c_str());
    return 1;
}

bool readFile(const std::string& path, std::vector<char>* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads the whole file. Only a hard stream error counts as a failure; reaching the end does
    // not.
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const std::vector<char>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The stream state reports a failed open or write. Closing happens in the destructor and its
    // result is not checked.
    return static_cast<bool>(out);
}

void listParameters(const vsthost::Plugin& plugin) {
    std::printf("%6s  %-28s %-8s %6s  %s\n", "id", "title", "units", "steps", "default");
    for (const vsthost::ParameterDescription& p : plugin.parameters()) {
        // Each default is shown as the controller's display text for the parameter's normalized
        // default.
        std::printf("%6u  %-28s %-8s %6d  %s\n", p.id, p.title.c_str(), p.units.c_str(), p.stepCount,
                    plugin.valueText(p.id, p.defaultNormalized).c_str());
    }
}

std::string dbText(double linear) {
    char text[32];
    const double db = toDb(linear);
    // Silence is shown as "-inf", padded to the same six columns as the numbers.
    if (std::isinf(db)) return "  -inf";
    std::snprintf(text, sizeof text, "%6.2f", db);
    return text;
}

void printLevels(const char* label, const Levels& levels, bool peak) {
    std::printf("%-12s%s dBFS", label, dbText(peak ? levels.overallPeak : levels.overallRms).c_str());
    const auto& perChannel = peak ? levels.peak : levels.rms;
    // Per-channel values are listed only when there is more than one channel.
    if (perChannel.size() > 1) {
        std::printf("  (");
        for (size_t c = 0; c < perChannel.size(); ++c)
            std::printf("%s%s", c ? " " : "", dbText(perChannel[c]).c_str());
        std::printf(")");
    }
    std::printf("\n");
}

// A bar on the terminal's error stream, redrawn at most ten times a second.
class ProgressBar {
public:
    void operator()(double fraction) {
        const auto now = std::chrono::steady_clock::now();
        // Calls less than 100 ms after the last drawing are skipped. A fraction of 1 or more
        // always draws, so the bar ends at 100% followed by a newline.
        if (fraction < 1.0 && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const int width = 40;
        // Rounded to the nearest cell, so a fraction of 0.5 fills 20 of the 40 cells.
        const int filled = static_cast<int>(fraction * width + 0.5);
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), static_cast<int>(fraction * 100 + 0.5));
        if (fraction >= 1.0) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    // Starts at the clock's epoch, so the first call always draws.
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int main(int argc, char** argv) {
    // The C locale makes printf write decimals with '.', and readNumber also reads them that way.
    std::setlocale(LC_ALL, "C");
    Options options;
    std::string error;
    // argv[0] is left out, so the option parser sees only the arguments.
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "zamp-render: %s\n%s", error.c_str(), usageText("zamp-render").c_str());
        return 2;
    }
    // Help is checked only after the whole line has parsed, so an invalid option next to --help
    // still reports an error and exits with status 2.
    if (options.help) {
        std::printf("%s", usageText("zamp-render").c_str());
        return 0;
    }
    if (options.plugin.empty()) options.plugin = RENDER_DEFAULT_BUNDLE;

    Audio input;
    if (options.input.empty()) {
        input = makeTestSignal(options.rate, options.seconds);
    } else if (!readAudioFile(options.input, &input, &error)) {
        return failure(error);
    }
    // The output format is checked before the plug-in is loaded, so a bad extension fails without
    // any processing.
    if (!options.output.empty() && describeFormat(options.output, options.bits).empty())
        return failure("cannot tell the format of " + options.output + " (use .wav, .flac, .aif or .aiff)");

    vsthost::HostContext host("zamp-render");
    auto module = vsthost::Module::load(options.plugin, &host, &error);
    if (!module) return failure(error);
    auto plugin = vsthost::Plugin::create(*module, host, &error);
    if (!plugin) return failure(error);

    // --list exits before any state is loaded or audio is processed, although the input has
    // already been read.
    if (options.list) {
        listParameters(*plugin);
        return 0;
    }
    if (!options.loadState.empty()) {
        std::vector<char> chunk;
        if (!readFile(options.loadState, &chunk)) return failure("cannot read " + options.loadState);
        // The state is loaded before the --set changes are resolved and applied.
        if (plugin->loadState(chunk) != Steinberg::kResultOk)
            return failure("the plug-in refused the state in " + options.loadState);
    }

    RenderSettings settings;
    settings.block = options.block;
    settings.doublePrecision = options.doublePrecision;
    settings.compensate = options.compensate;
    // Times are converted at the input's rate, so "--set gain@2=0" on 44100 Hz input lands on
    // frame 88200.
    if (!resolveSettings(*plugin, options.settings, input.rate, &settings.changes, &error)) return failure(error);
    ProgressBar bar;
    // Progress is shown only when stderr is a terminal and the input is longer than ten seconds.
    const bool showProgress = options.progress && isatty(STDERR_FILENO) && input.frames() > 10 * input.rate;
    if (showProgress) settings.progress = [&bar](double fraction) { bar(fraction); };

    RenderResult result;
    if (!renderAudio(*plugin, input, settings, &result, &error)) return failure(error);

    // The output is written before the state is saved, so a failed write skips saving the state.
    if (!options.output.empty() && !writeAudioFile(options.output, result.output, options.bits, &error))
        return failure(error);
    if (!options.saveState.empty()) {
        std::vector<char> chunk;
        if (!plugin->saveState(&chunk)) return failure("the plug-in gave no state");
        if (!writeFile(options.saveState, chunk)) return failure("cannot write " + options.saveState);
    }

    // The version field is left empty when no audio-effect class is found, and the name falls back
    // to "?".
    const vsthost::ClassInfo* info = module->findClass(kVstAudioEffectClass);
    const double duration = input.frames() / input.rate;
    std::printf("plug-in     %s %s (%s)\n", info ? info->name.c_str() : "?", info ? info->version.c_str() : "",
                module->factoryInfo().vendor.c_str());
    std::printf("bundle      %s\n", options.plugin.c_str());
    std::printf("input       %s, %.2f s, %.0f Hz, %d channel%s\n",
                options.input.empty() ? "built-in test signal" : options.input.c_str(), duration, input.rate,
                input.channels, input.channels == 1 ? "" : "s");
    std::printf("output      %s\n", options.output.empty()
                                        ? "not written"
                                        : (options.output + " (" + describeFormat(options.output, options.bits) + ")").c_str());
    std::printf("processing  %d-sample blocks, %s samples%s\n", options.block,
                options.doublePrecision ? "64-bit" : "32-bit", options.compensate ? ", latency compensated" : "");
    // Latency in milliseconds is samples / rate × 1000, so 480 samples at 48000 Hz reads 10.00 ms.
    std::printf("latency     %u samples (%.2f ms)", result.latency, result.latency * 1000.0 / input.rate);
    if (result.latencyAtEnd != result.latency) std::printf(", %u at the end", result.latencyAtEnd);
    std::printf("\n");
    // measureLevels computes both peak and RMS, so the input is measured twice here, while the
    // output is measured once and reused.
    printLevels("peak in", measureLevels(input), true);
    printLevels("rms in", measureLevels(input), false);
    const Levels out = measureLevels(result.output);
    printLevels("peak out", out, true);
    printLevels("rms out", out, false);
    // The realtime factor is the audio duration over the processing time. 4 s processed in 0.5 s
    // reads 8.0x, and a zero time reads 0.
    const double factor = result.seconds > 0 ? duration / result.seconds : 0;
    std::printf("time        %.3f s, realtime factor %.1fx\n", result.seconds, factor);
    // Warns only for integer output formats, which writeAudioFile sets to clip. 32f keeps values
    // above 1.
    if (!options.output.empty() && options.bits != "32f" && out.overallPeak > 1.0)
        std::printf("warning     the output peaks above 0 dBFS and is clipped in the file (--bits 32f keeps it)\n");
    // Shows how many input channels the plug-in actually received when that is fewer than the file
    // has.
    if (input.channels > result.inputChannelsUsed)
        std::printf("note        only the first %d of the input's %d channels reach the plug-in\n",
                    result.inputChannelsUsed, input.channels);
    if (result.droppedChanges > 0) std::printf("warning     %zu parameter changes did not fit a block\n", result.droppedChanges);
    return 0;
}
