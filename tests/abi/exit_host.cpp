// A host that leaves with exit() while a plug-in instance is still alive: it keeps the instance
// in static objects, so the instance is released from the process's static destructors, after
// whatever the module built on first use during the run. Hosts that end this way on an error
// meet exactly that.
//
//   exit_host BUNDLE FOLDER [held|held-many]: the module's gmem and presets folders under
//   FOLDER; exits 0. With "held", the instance loads a ZAMP state that brings the user preset
//   "Kept" while another host holds the presets folder, which that host lets go of 300 ms into
//   the exit. With "held-many", eight instances each load a state that brings a preset of its
//   own while the other host holds the folder, which it never lets go of. Just before it calls
//   exit(), it writes the steady clock's reading (nanoseconds) to FOLDER/exit-began, so that a
//   test can time the exit alone, apart from the loading before it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "host/module.h"
#include "host/plugin.h"
#include "host/process_block.h"
#include "sys/files.h"
#include "tests/support/zamp_state_chunk.h"

namespace {

// Its destructor is registered before main, so it runs after that of every function-local
// static that the run creates. Its members are made in main.
struct KeptInstances {
    std::unique_ptr<vsthost::HostContext> host;
    std::unique_ptr<vsthost::Module> module;
    std::vector<std::unique_ptr<vsthost::Plugin>> plugins;
    std::unique_ptr<vsthost::ProcessBlock> block;
    std::unique_ptr<sys::FolderLock> otherHost;  // the other host's hold on the presets folder
    ~KeptInstances() {
        block.reset();
        plugins.clear();  // the instances end here, during exit, one after another
        module.reset();
        host.reset();
        otherHost.reset();
    }
} kept;

// Registered last, so it runs first of all at exit: the other host lets go a little later,
// while the instance ends.
void letGoSoon() {
    std::thread([lock = std::move(kept.otherHost)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.reset();
    }).detach();
}

int fail(const std::string& what) {
    std::fprintf(stderr, "exit_host: %s\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return fail("usage: exit_host BUNDLE FOLDER [held|held-many]");
    const std::string folder = argv[2];
    const std::string mode = argc == 4 ? argv[3] : "";
    const bool held = mode == "held" || mode == "held-many";
    const int instances = mode == "held-many" ? 8 : 1;
    setenv("JSFX_GMEM_DIR", (folder + "/gmem").c_str(), 1);
    setenv("HALVIK_PRESETS_DIR", (folder + "/presets").c_str(), 1);
    std::string error;
    kept.host = std::make_unique<vsthost::HostContext>("exit host");
    kept.module = vsthost::Module::load(argv[1], kept.host.get(), &error);
    if (!kept.module) return fail(error);
    if (held) {
        const std::string zamp = folder + "/presets/ZAMP";
        std::filesystem::create_directories(zamp);
        kept.otherHost = std::make_unique<sys::FolderLock>(zamp, 0);
        if (!kept.otherHost->locked()) return fail("cannot hold the presets folder");
    }
    for (int i = 0; i < instances; ++i) {
        kept.plugins.push_back(vsthost::Plugin::create(*kept.module, *kept.host, &error));
        if (!kept.plugins.back()) return fail(error);
        vsthost::Plugin& plugin = *kept.plugins.back();
        if (plugin.setupProcessing(48000, 256) != Steinberg::kResultOk) return fail("set-up refused");
        plugin.setActive(true);
        plugin.setProcessing(true);
        if (!kept.block) {
            vsthost::BlockLayout layout;
            layout.maxSamples = 256;
            layout.inputChannels = plugin.audioChannels(Steinberg::Vst::kInput);
            layout.outputChannels = plugin.audioChannels(Steinberg::Vst::kOutput);
            kept.block = std::make_unique<vsthost::ProcessBlock>(layout);
        }
        for (int b = 0; b < 8; ++b) kept.block->process(*plugin.processor(), 256);
        std::vector<char> chunk;
        if (!plugin.saveState(&chunk)) return fail("no state");
        if (mode == "held") chunk = testing_support::chunkWithUserPresets({"Kept"});
        if (mode == "held-many")
            chunk = testing_support::chunkWithUserPresets({"Kept " + std::to_string(i)});
        if (plugin.loadState(chunk) != Steinberg::kResultOk) return fail("state refused");
    }
    if (mode == "held") std::atexit(letGoSoon);
    // Processing stays on and the instances active: the end comes from exit alone.
    std::FILE* began = std::fopen((folder + "/exit-began").c_str(), "w");
    if (!began) return fail("cannot write exit-began");
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(began, "%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fclose(began);
    std::exit(0);
}
