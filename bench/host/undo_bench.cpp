// How long the audio thread's process calls take while the host's user-interface thread does
// state work on the same ZAMP instance, all through the bundle as a host drives it. The audio
// thread calls process with 128-frame blocks at 48 kHz, paced at real time (one block every
// 2.667 ms, as a sound card asks for them), and times every call. Undo snapshots come from
// the user: drags of the Depth knob in the editor on a private Xvfb server.
//
// UndoWhilePlaying: the host's undo and redo (setting "Edit state" on the controller to the
// key before or after the drag) with the "ZAMP" presets folder holding 10,000 files (50
// presets, the rest other files), or with the folder removed before each undo so that the
// recall writes the bank's 50 presets back. Reported over the calls that overlap an undo.
//
// SustainedUiWork: for a few seconds the user-interface thread loops over editor open, drag,
// undo and redo, editor close, state save and state load (or does nothing: idle); reported
// over every call of that time. Without Xvfb the loop keeps the state save and load only.
//
// The counters: process call durations in microseconds (p50, p99.9 and the longest; a
// percentile is the nearest rank), the audio thread's blocking pthread_mutex_lock calls and
// its pthread_mutex_trylock calls, calls over the block period, calls that output silence.
// JSFX_BENCH_LONG=1 runs 200 undos per condition and a minute per phase instead of 12 undos
// and 5 seconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/host/bundle_stream.h"
#include "bench/host/editor_user.h"
#include "bench/host/mutex_calls.h"
#include "bench/host/paced_audio.h"
#include "tests/runtime/temp_folder.h"

namespace {

using namespace bundle_bench;
using Steinberg::kResultOk;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kUserPresets = 50;
constexpr int kFilesInFolder = 10000;

bool longRun() {
  const char* value = std::getenv("JSFX_BENCH_LONG");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The folders the plug-in writes to, temporary and empty; set in the environment before the
// bundle's processor initialises, which is when it reads them.
struct Folders {
  testing_support::TempFolder presets, gmem, preferences;
  Folders() {
    setenv("HALVIK_PRESETS_DIR", presets.path().c_str(), 1);
    setenv("JSFX_GMEM_DIR", gmem.path().c_str(), 1);
    setenv("JSFX_PREFERENCES_DIR", preferences.path().c_str(), 1);
  }
  std::string zamp() const { return presets.file("ZAMP"); }
};

size_t filesIn(const std::string& folder) {
  std::error_code ec;
  size_t count = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    ++count;
  return count;
}

// `count` user presets as the preset store keeps them: "NN Name.hkpreset" in the "ZAMP"
// category folder holding the magic "HLVKPRE1", the value count and 96 little-endian doubles
// (the used marker, the 31 slider values, the name as 64 character codes). Every slider has
// its default except Depth, which differs from preset to preset.
bool writeUserPresets(vsthost::Plugin& plugin, const std::string& folder, int count) {
  std::vector<double> sliders(31);
  for (size_t i = 0; i < sliders.size(); ++i) {
    const auto* p = plugin.findParameter(std::to_string(i + 1));
    if (p == nullptr) return false;
    sliders[i] = plugin.normalizedToPlain(p->id, p->defaultNormalized);
  }
  std::filesystem::create_directories(folder);
  for (int k = 0; k < count; ++k) {
    const std::string name = "Bench " + std::to_string(k + 1);
    std::vector<double> values(96, 0.0);
    values[0] = 1;
    std::copy(sliders.begin(), sliders.end(), values.begin() + 1);
    values[1] = 5.0 + k;  // Depth
    for (size_t c = 0; c < name.size(); ++c) values[32 + c] = double(uint8_t(name[c]));
    char prefix[8];
    std::snprintf(prefix, sizeof(prefix), "%02d ", k + 1);
    std::FILE* file = std::fopen((folder + "/" + prefix + name + ".hkpreset").c_str(), "wb");
    if (file == nullptr) return false;
    const uint32_t n = uint32_t(values.size());
    const bool ok = std::fwrite("HLVKPRE1", 1, 8, file) == 8 && std::fwrite(&n, 4, 1, file) == 1 &&
                    std::fwrite(values.data(), 8, values.size(), file) == values.size();
    if (std::fclose(file) != 0 || !ok) return false;
  }
  return true;
}

// Files that are not presets, up to `total` files in the folder.
bool fillFolder(const std::string& folder, size_t total) {
  for (size_t i = filesIn(folder); i < total; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "/notes %05zu.txt", i);
    std::FILE* file = std::fopen((folder + name).c_str(), "wb");
    if (file == nullptr || std::fclose(file) != 0) return false;
  }
  return true;
}

// Whether the counting above sees the bundle's own mutex calls: a state save takes the
// instance lock with a blocking lock inside the bundle.
bool countsTheBundlesCalls(vsthost::Plugin& plugin, uint64_t* locks) {
  std::vector<char> chunk;
  mutex_calls::startCounting();
  plugin.saveState(&chunk);
  mutex_calls::stopCounting();
  *locks = mutex_calls::counted().locks;
  return *locks > 0;
}

double nearestRank(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  const size_t rank = size_t(std::ceil(q * double(sorted.size())));
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

struct Window {
  int64_t from, to;
};

// The figures of the calls `pick` chooses, as counters named with `prefix`.
template <class Pick>
void reportBlocks(benchmark::State& state, const PacedAudio& audio, const std::string& prefix,
                  Pick pick) {
  std::vector<double> us;
  double locks = 0, tryLocks = 0, silent = 0, late = 0;
  for (const BlockRecord& r : audio.records()) {
    if (!pick(r)) continue;
    us.push_back(double(r.durationNs) / 1000.0);
    locks += r.locks;
    tryLocks += r.tryLocks;
    silent += r.silent ? 1 : 0;
    late += us.back() > audio.periodUs() ? 1 : 0;
  }
  std::sort(us.begin(), us.end());
  state.counters[prefix + "blocks"] = double(us.size());
  state.counters[prefix + "p50_us"] = nearestRank(us, 0.5);
  state.counters[prefix + "p999_us"] = nearestRank(us, 0.999);
  state.counters[prefix + "max_us"] = nearestRank(us, 1.0);
  state.counters[prefix + "mutex_lock"] = locks;
  state.counters[prefix + "mutex_trylock"] = tryLocks;
  state.counters[prefix + "over_period"] = late;
  state.counters[prefix + "silent"] = silent;
}

// The bundle loaded with its folders, warmed up, with the audio thread running.
struct Session {
  Folders folders;
  BundleStream stream{kRate, kBlock, kWarmUpSeconds + 2};
  std::unique_ptr<PacedAudio> audio;
  std::string error;
  uint64_t getStateLocks = 0;  // the interposer's check: blocking locks of one state save

  // Writes the user presets (with other files up to `filesInFolder`) before anything of the
  // plug-in reads the folder, then starts the audio.
  bool start(size_t filesInFolder) {
    if (!stream.ok()) return fail(stream.error());
    if (!countsTheBundlesCalls(stream.plugin(), &getStateLocks))
      return fail("the pthread_mutex_lock interposer does not see the bundle's calls");
    if (!writeUserPresets(stream.plugin(), folders.zamp(), kUserPresets) ||
        !fillFolder(folders.zamp(), filesInFolder))
      return fail("cannot write the presets folder");
    stream.run(0, stream.warmUpBlocks(), false);
    audio = std::make_unique<PacedAudio>(stream, size_t(375 * (longRun() ? 900 : 300)));
    return true;
  }
  bool fail(const std::string& why) {
    error = why;
    return false;
  }
  Steinberg::Vst::IEditController& controller() { return *stream.plugin().controller(); }
  // The host's undo or redo: "Edit state" set to an earlier or later key.
  bool recall(int32_t key) {
    return controller().setParamNormalized(kEditStateId, key / kEditStateSteps) == kResultOk;
  }
  int32_t currentKey() { return editStateKey(controller().getParamNormalized(kEditStateId)); }
  double depth() { return controller().getParamNormalized(kDepthId); }
  // After audio->stop().
  void report(benchmark::State& state) const {
    state.counters["audio_realtime"] = audio->realtime() ? 1 : 0;
    state.counters["getState_mutex_lock"] = double(getStateLocks);
  }
};

// The keys of the state before and after one drag of the Depth knob, made by the user.
bool makeUndoStep(Session& s, EditorUser& user, int32_t* before, int32_t* after) {
  if (!user.open(&s.error)) return false;
  user.runFor(100);  // the first frame merges the user bank with the preset files
  *before = s.currentKey();
  *after = user.dragDepthUp();
  user.close();
  return *after >= 0 || s.fail("the drag made no undo step");
}

void undoWhilePlaying(benchmark::State& state, bool writeBack) {
  testing_support::PrivateXServer& x = privateXServer();
  if (!x.available()) {
    state.SkipWithError(("undo steps need the editor: " + x.reason()).c_str());
    return;
  }
  Session s;
  EditorUser user(s.stream.plugin());
  int32_t keys[2] = {-1, -1};
  if (!s.start(writeBack ? kUserPresets : kFilesInFolder) ||
      !makeUndoStep(s, user, &keys[0], &keys[1])) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  // Depth as each key holds it, to check that every undo really recalls.
  double depths[2] = {};
  for (int i : {0, 1}) {
    s.recall(keys[i]);
    depths[i] = s.depth();
  }
  if (!(depths[1] > depths[0])) {
    state.SkipWithError("the snapshots do not hold the drag");
    return;
  }
  const int undos = longRun() ? 200 : 12;
  std::vector<Window> windows;
  double longestUndoMs = 0, totalUndoMs = 0;
  size_t filesAfter = 0;
  for (auto _ : state) {
    for (int i = 0; i < undos; ++i) {
      if (writeBack) std::filesystem::remove_all(s.folders.zamp());
      pause(20);
      const int32_t key = keys[i % 2];
      const int64_t from = monotonicNs();
      const bool ok = s.recall(key);
      const int64_t to = monotonicNs();
      if (!ok || std::fabs(s.depth() - depths[i % 2]) > 1e-6) {
        state.SkipWithError("the undo did not recall the snapshot");
        break;
      }
      windows.push_back({from, to});
      totalUndoMs += double(to - from) / 1e6;
      longestUndoMs = std::max(longestUndoMs, double(to - from) / 1e6);
      s.stream.plugin().host().runLoop().runTimers();  // the host's idle
      pause(20);
    }
    filesAfter = filesIn(s.folders.zamp());
  }
  s.audio->stop();
  reportBlocks(state, *s.audio, "", [&](const BlockRecord& r) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const Window& w) { return r.overlaps(w.from, w.to); });
  });
  if (!windows.empty())
    reportBlocks(state, *s.audio, "between_", [&](const BlockRecord& r) {
      return r.startNs > windows.front().from && r.startNs < windows.back().to &&
             std::none_of(windows.begin(), windows.end(),
                          [&](const Window& w) { return r.overlaps(w.from, w.to); });
    });
  state.counters["undos"] = double(windows.size());
  state.counters["undo_mean_ms"] = windows.empty() ? 0.0 : totalUndoMs / double(windows.size());
  state.counters["undo_max_ms"] = longestUndoMs;
  state.counters["files_in_folder"] = double(filesAfter);
  s.report(state);
}

// One round of the user-interface thread's work; the host's loop runs between the steps, as
// its idle would, so the controller's timers and the editor's frames run as well.
struct UiRound {
  int recalls = 0, saves = 0, loads = 0, editorOpens = 0;

  bool run(Session& s, EditorUser* user) {
    vsthost::RunLoop& loop = s.stream.plugin().host().runLoop();
    if (user) {
      if (!user->open(&s.error)) return false;
      ++editorOpens;
      user->runFor(50);
      const int32_t before = s.currentKey();
      const int32_t after = user->dragDepthUp();
      if (after < 0) return s.fail("the drag made no undo step");
      // Undo, redo, undo, redo, undo: the round ends where it began, so Depth does not creep.
      for (int i = 0; i < 5; ++i) {
        if (!s.recall(i % 2 == 0 ? before : after)) return s.fail("the undo was refused");
        ++recalls;
        user->runFor(20);
      }
      user->close();
    }
    std::vector<char> chunk;
    if (!s.stream.plugin().saveState(&chunk)) return s.fail("getState failed");
    ++saves;
    loop.run(10);
    if (s.stream.plugin().loadState(chunk) != kResultOk) return s.fail("setState failed");
    ++loads;
    loop.run(10);
    return true;
  }
};

void sustainedUiWork(benchmark::State& state, bool uiWork) {
  Session s;
  if (!s.start(kUserPresets)) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::unique_ptr<EditorUser> user;
  if (uiWork && privateXServer().available()) user = std::make_unique<EditorUser>(s.stream.plugin());
  const auto seconds = std::chrono::seconds(longRun() ? 60 : 5);
  UiRound round;
  int64_t from = 0, to = 0;
  for (auto _ : state) {
    from = monotonicNs();
    const auto end = std::chrono::steady_clock::now() + seconds;
    if (!uiWork) std::this_thread::sleep_until(end);
    while (uiWork && std::chrono::steady_clock::now() < end)
      if (!round.run(s, user.get())) {
        state.SkipWithError(s.error.c_str());
        break;
      }
    to = monotonicNs();
  }
  s.audio->stop();
  reportBlocks(state, *s.audio, "",
               [&](const BlockRecord& r) { return r.startNs >= from && r.startNs < to; });
  if (uiWork) {
    state.counters["recalls"] = round.recalls;
    state.counters["state_saves"] = round.saves;
    state.counters["state_loads"] = round.loads;
    state.counters["editor_opens"] = round.editorOpens;
    if (!user)
      state.SetLabel("no Xvfb: editor, drags and recalls left out (" + privateXServer().reason() + ")");
  }
  s.report(state);
}

}  // namespace

int main(int argc, char** argv) {
  const auto oneRun = [](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Unit(benchmark::kMillisecond);
  };
  oneRun(benchmark::RegisterBenchmark("UndoWhilePlaying/10000_files_in_folder", undoWhilePlaying, false));
  oneRun(benchmark::RegisterBenchmark("UndoWhilePlaying/50_presets_written_back", undoWhilePlaying, true));
  oneRun(benchmark::RegisterBenchmark("SustainedUiWork/idle", sustainedUiWork, false));
  oneRun(benchmark::RegisterBenchmark("SustainedUiWork/busy", sustainedUiWork, true));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
