// User presets shared by hosts in several processes on one presets folder: a save, rename or
// delete in one process never loses, overwrites or brings back a preset of another, an instance
// that ends does the changes that still wait for the folder, and a save killed half-way leaves
// one file per slot once the next process looks.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "preset_fixture.h"
#include "tests/support/folder_refusals.h"
#include "ui_presets_fixture.h"

namespace effect_test {
namespace {

// The name part of a preset file name ("03 Bass.hkpreset" gives "Bass").
std::string presetName(const std::string& file) {
  return file.substr(3, file.size() - 3 - std::string(".hkpreset").size());
}

// The user presets a program shows: name to its Depth.
std::map<std::string, double> shown(LinearVXR_Program& p) {
  std::map<std::string, double> presets;
  for (int k = 0; k < 98; ++k)
    if (p.localUserSlotUsed(k) != 0) presets[label(p, k)] = p.cell(p.snapAddress(2 + k) + 1);
  return presets;
}

// Frames until the work that waited for another process's step is done, as an open editor
// runs them; false when it never is.
bool settle(LinearVXR_Program& p) {
  for (int frame = 0; frame < 20000 && !p.bankWork.empty(); ++frame) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    p.pollBank();
  }
  return p.bankWork.empty();
}

// What a process does after each change: it runs frames until the change is on disk, or it goes
// on after the next frame, as a host does whose user goes on working (or quits).
enum class After { kSettle, kNextFrame };

bool afterChange(LinearVXR_Program& p, After after) {
  if (after == After::kSettle) return settle(p);
  std::this_thread::sleep_for(std::chrono::microseconds(500));
  p.pollBank();
  return true;
}

// Saves the current settings with Depth at depth as a new preset, through the name dialog as
// the Save menu opens it; false when the dialog could not open (no free preset shown).
bool saveAsNew(LinearVXR_Program& p, const std::string& name, double depth,
               After after = After::kSettle) {
  p.pollBank();
  p.slider1 = depth;
  p.saveAsNewUserPreset();
  if (p.name_edit_slot < 0) return false;
  {
    jsfx::StringAccess access(&p);
    *p.writableString(jsfx::Program::kNamedBase + 8) = name;  // name_edit
  }
  p.commitNameEntry();
  p.saveCommittedUserPreset();
  return afterChange(p, after);
}

// The Save menu's Replace of the preset shown under name, renamed to newName.
bool replace(LinearVXR_Program& p, const std::string& name, const std::string& newName,
             double depth, After after = After::kSettle) {
  p.pollBank();
  for (int k = 0; k < 98; ++k) {
    if (p.localUserSlotUsed(k) == 0 || label(p, k) != name) continue;
    p.slider1 = depth;
    p.openNameEntryAt(k);
    {
      jsfx::StringAccess access(&p);
      *p.writableString(jsfx::Program::kNamedBase + 8) = newName;
    }
    p.commitNameEntry();
    p.saveCommittedUserPreset();
    return afterChange(p, after);
  }
  return false;
}

bool remove(LinearVXR_Program& p, const std::string& name, After after = After::kSettle) {
  p.pollBank();
  for (int k = 0; k < 98; ++k)
    if (p.localUserSlotUsed(k) != 0 && label(p, k) == name) {
      p.deleteUserPreset(k);
      return afterChange(p, after);
    }
  return false;
}

// A pipe that holds child processes back until the parent closes it: all start together.
struct Gate {
  Gate() {
    if (pipe(fds) != 0) fds[0] = fds[1] = -1;
  }
  ~Gate() { open(); }
  void open() {
    for (int& fd : fds)
      if (fd >= 0) close(fd), fd = -1;
  }
  int fds[2];
};

// Starts body in a child process, held back by gate until it opens (null: at once). An alarm
// ends a child that hangs.
pid_t startChild(Gate* gate, const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    if (gate != nullptr) {
      char go;
      close(gate->fds[1]);
      if (read(gate->fds[0], &go, 1) != 0) _exit(3);  // the end of the pipe releases it
    }
    _exit(body() ? 0 : 1);
  }
  return pid;
}

bool exitedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another host whose steps hold the folder most of the time, each for longer than a change
// waits for it though not for as long as a step may write; until it is killed.
[[noreturn]] void keepFolderBusy(const fs::path& folder) {
  for (;;) {
    {
      const sys::FolderLock step(folder.string(), 0.05);
      if (step.locked()) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// How the processes of one run on one folder work: how many write, how many changes each
// makes (the loader loads as many states as the most), what each does after a change, and
// whether another host keeps the folder busy.
struct SharedFolderRun {
  int writers;
  int minSteps, maxSteps;
  After after;
  bool busyHost;
};

class UserBankProcesses : public PresetsTest {
 protected:
  static constexpr size_t kMostOwnPresets = 8;  // so that every writer's presets fit in the bank

  // Writer w's changes: new presets, renames and deletes of presets of its own, chosen at
  // random; what it leaves (name to Depth) goes to mine. Its instance ends with the last one.
  static bool changeOwnPresets(int w, const SharedFolderRun& run,
                               std::map<std::string, double>* mine) {
    std::mt19937 random(unsigned(w + 1));
    const int steps = run.minSteps + int(random() % unsigned(run.maxSteps - run.minSteps + 1));
    auto r = makeInstance();
    LinearVXR_Program& p = r->program;
    for (int step = 0; step < steps; ++step) {
      const std::string name = "W" + std::to_string(w) + " " + std::to_string(step);
      const double depth = w * 25 + step * 0.5;
      int action = int(random() % 3);
      if (mine->size() < 2) action = 0;
      if (mine->size() >= kMostOwnPresets && action == 0) action = 2;
      if (action == 0) {
        if (!saveAsNew(p, name, depth, run.after)) return false;
        (*mine)[name] = depth;
      } else {
        auto victim = mine->begin();
        std::advance(victim, random() % mine->size());
        const std::string old = victim->first;
        if (action == 1 && !replace(p, old, name, depth, run.after)) return false;
        if (action == 2 && !remove(p, old, run.after)) return false;
        mine->erase(old);
        if (action == 1) (*mine)[name] = depth;
      }
    }
    return true;
  }

  // The state the loader loads at its load-th turn: a preset that every state brings, and one
  // of its own.
  static Blob stateBringingPresets(int load) {
    Blob state;
    state.add({-7342, 0, -1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 2});
    std::vector<double> sliders = defaultSliders();
    for (int k : {0, 1}) {
      sliders[0] = k == 0 ? 99 : 90 + load / 8.0;
      state.add(2 + k).record(sliders);
    }
    state.add({-7343, 2, 0}).name("Loaded").add(1).name("Loaded " + std::to_string(load));
    return state;
  }
  static std::map<std::string, double> presetsLoaded(const SharedFolderRun& run) {
    std::map<std::string, double> presets = {{"Loaded", 99}};
    for (int load = 0; load < run.maxSteps; ++load)
      presets["Loaded " + std::to_string(load)] = 90 + load / 8.0;
    return presets;
  }
  static bool loadStates(const SharedFolderRun& run) {
    auto r = makeInstance();
    for (int load = 0; load < run.maxSteps; ++load) {
      r->loadState(stateBringingPresets(load).bytes());
      if (!afterChange(r->program, run.after)) return false;
    }
    return true;
  }

  // Writers in processes of their own change presets of their own while one more process
  // loads project states that bring presets; each writer writes down what it left. Afterwards
  // the folder holds exactly what they left and what the states brought: nothing lost,
  // nothing overwritten, nothing deleted back again, one file per slot. Also when the hosts'
  // presets roots differ and reach one folder through a link, as two hosts with
  // application-data folders of their own do.
  void changeFromSeveralProcesses(const SharedFolderRun& run) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(linked ? "two roots, one folder" : "one root");
      const fs::path base = fs::path(temporary.path()) / (linked ? "linked" : "one");
      const fs::path root = base / "root", otherRoot = base / "other root";
      fs::create_directories(root / "ZAMP");
      fs::create_directories(otherRoot);
      fs::create_directory_symlink(root / "ZAMP", otherRoot / "ZAMP");
      jsfx::setPresetsDirectory(root.string());
      const fs::path results = base / "results";
      fs::create_directories(results);
      Gate gate;
      std::vector<pid_t> children;
      for (int w = 0; w < run.writers; ++w)
        children.push_back(startChild(&gate, [=] {
          if (linked && w % 2 == 1) jsfx::setPresetsDirectory(otherRoot.string());
          std::map<std::string, double> mine;
          if (!changeOwnPresets(w, run, &mine)) return false;
          std::ofstream out(results / std::to_string(w));
          for (const auto& m : mine) out << m.first << '\n' << m.second << '\n';
          return bool(out);
        }));
      children.push_back(startChild(&gate, [=] {
        if (linked) jsfx::setPresetsDirectory(otherRoot.string());
        return loadStates(run);
      }));
      const pid_t busyHost =
          run.busyHost ? startChild(&gate, [=]() -> bool { keepFolderBusy(root / "ZAMP"); }) : -1;
      gate.open();
      for (pid_t c : children) EXPECT_TRUE(exitedWell(c));
      if (busyHost > 0) kill(busyHost, SIGKILL), waitpid(busyHost, nullptr, 0);

      std::map<std::string, double> expected = presetsLoaded(run);
      for (int w = 0; w < run.writers; ++w) {
        std::ifstream in(results / std::to_string(w));
        std::string name, depth;
        while (std::getline(in, name) && std::getline(in, depth)) expected[name] = std::stod(depth);
      }
      std::set<std::string> lost, unexpected, slots;
      for (const auto& e : expected) lost.insert(e.first);
      for (const std::string& file : entries(root / "ZAMP")) {
        if (lost.erase(presetName(file)) == 0) unexpected.insert(file);
        EXPECT_TRUE(slots.insert(file.substr(0, 3)).second) << "two files in one slot: " << file;
      }
      EXPECT_TRUE(lost.empty()) << lost.size() << " lost: " << ::testing::PrintToString(lost);
      EXPECT_TRUE(unexpected.empty())
          << unexpected.size() << " unexpected: " << ::testing::PrintToString(unexpected);
      auto check = makeInstance();
      check->program.pollBank();
      EXPECT_EQ(shown(check->program), expected);
    }
  }
};

// A host whose editor stays open saves after another host saved and quit: the slot the open
// editor still shows as free is taken on disk, so its preset goes to the next one.
TEST_F(UserBankProcesses, ASaveAfterAnotherProcessSavedKeepsBothPresets) {
  auto b = makeInstance();
  b->program.pollBank();  // the editor is open: the bank as it was then
  ASSERT_TRUE(exitedWell(startChild(nullptr, [] {
    auto a = makeInstance();
    return saveAsNew(a->program, "P1", 11);
  })));
  ASSERT_TRUE(saveAsNew(b->program, "P2", 22));
  EXPECT_EQ(entries(zampFolder()),
            (std::vector<std::string>{"01 P1.hkpreset", "02 P2.hkpreset"}));
  EXPECT_EQ(shown(b->program), (std::map<std::string, double>{{"P1", 11}, {"P2", 22}}));
}

// Processes released together each save a preset of their own, round after round.
TEST_F(UserBankProcesses, SavesAtTheSameMomentInSeveralProcessesAllLand) {
  constexpr int kWriters = 3, kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    Gate gate;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.push_back(startChild(&gate, [w, round] {
        auto p = makeInstance();
        return saveAsNew(p->program, "R" + std::to_string(round) + " W" + std::to_string(w),
                         3 * round + w);
      }));
    gate.open();
    for (pid_t w : writers) EXPECT_TRUE(exitedWell(w)) << round;
    EXPECT_EQ(entries(zampFolder()).size(), size_t(kWriters * (round + 1))) << round;
  }
  auto check = makeInstance();
  check->program.pollBank();
  const std::map<std::string, double> presets = shown(check->program);
  EXPECT_EQ(presets.size(), size_t(kWriters * kRounds));
  for (int round = 0; round < kRounds; ++round)
    for (int w = 0; w < kWriters; ++w)
      EXPECT_EQ(presets.at("R" + std::to_string(round) + " W" + std::to_string(w)), 3 * round + w);
}

// Every process waits until each change of its own is on disk.
TEST_F(UserBankProcesses, SavesRenamesAndDeletesInSeveralProcessesLoseNothing) {
  changeFromSeveralProcesses({3, 24, 24, After::kSettle, false});
}

// Every process goes on after the next frame and ends right after its last change, while
// another host keeps the folder busy most of the time: what still waits when an instance ends
// is done before it goes.
TEST_F(UserBankProcesses, ChangesStillWaitingWhenInstancesEndAreDone) {
  changeFromSeveralProcesses({4, 30, 40, After::kNextFrame, true});
}

// An instance ends while another host holds the folder and lets it go a moment later, as a
// step of its own does: the end waits for it and does the save and the delete that wait.
TEST_F(UserBankProcesses, AnInstanceEndingWhileTheFolderIsBusyWaitsForItAndDoesItsWork) {
  auto r = makeInstance();
  ASSERT_TRUE(saveAsNew(r->program, "Keep", 10));
  ASSERT_TRUE(saveAsNew(r->program, "Gone", 20));
  auto other = std::make_unique<testing_support::HeldFolder>(zampFolder().string());
  ASSERT_TRUE(other->held());
  ASSERT_TRUE(saveAsNew(r->program, "Late", 30, After::kNextFrame));
  ASSERT_TRUE(remove(r->program, "Gone", After::kNextFrame));
  ASSERT_EQ(entries(zampFolder()),
            (std::vector<std::string>{"01 Keep.hkpreset", "02 Gone.hkpreset"}));
  std::thread letGo([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.reset();
  });
  r.reset();
  letGo.join();
  EXPECT_EQ(entries(zampFolder()),
            (std::vector<std::string>{"01 Keep.hkpreset", "03 Late.hkpreset"}));
  auto next = makeInstance();
  next->program.pollBank();
  EXPECT_EQ(shown(next->program), (std::map<std::string, double>{{"Keep", 10}, {"Late", 30}}));
}

// The user at the interface of one host, with two more hosts on the folder: another host holds
// the folder while this one saves "Mine", which waits and shows in the first slot; the user
// presses its bin; the folder is let go and a third host saves "Theirs", which takes the first
// slot on disk; a frame saves "Mine" into the second; the user presses Delete. "Mine" is gone
// and "Theirs" kept. When a host deletes "Mine" meanwhile and "Theirs" takes its slot, Delete
// deletes nothing.
TEST_F(UserBankProcesses, ADeleteTakesOnlyThePresetTheUserChose) {
  fs::create_directories(zampFolder());
  for (const bool deletedElsewhere : {false, true}) {
    SCOPED_TRACE(deletedElsewhere ? "deleted elsewhere" : "saved into another slot");
    UiHarness ui;
    ui.frame();
    {
      testing_support::FolderHeldByAnotherProcess other(zampFolder().string());
      ASSERT_TRUE(other.held());
      effect_test::saveAsNew(ui, "Mine");  // the Save button and the name dialog
      clickPresetPill(ui);
      click(ui, binOf(ui, 0));
      ASSERT_EQ(ui.program.pm_open, 3);
    }
    if (deletedElsewhere) {
      ui.frame();  // "Mine" into the first slot
      ASSERT_TRUE(exitedWell(startChild(nullptr, [] {
        auto r = makeInstance();
        return remove(r->program, "Mine");
      })));
    }
    ASSERT_TRUE(exitedWell(startChild(nullptr, [] {
      auto r = makeInstance();
      return saveAsNew(r->program, "Theirs", 50);
    })));
    ui.frame();
    if (!deletedElsewhere) {
      EXPECT_TRUE(drew(ui, "Delete preset \"Mine\"?"));
    }
    click(ui, {ui.program.dq_dx + 10, ui.program.dq_by + 10});
    EXPECT_EQ(ui.program.pm_open, 0);
    EXPECT_EQ(entries(zampFolder()), std::vector<std::string>{"01 Theirs.hkpreset"});
    auto next = makeInstance();
    next->program.pollBank();
    EXPECT_EQ(shown(next->program), (std::map<std::string, double>{{"Theirs", 50}}));
    fs::remove_all(zampFolder());
    fs::create_directories(zampFolder());
  }
}

// A save killed at any moment (kill -9) loses nothing: the slot holds the old preset or the
// new one, and once the next process looks, only one of them and no temporary.
TEST_F(UserBankProcesses, ASaveKilledHalfWayLeavesOneFilePerSlot) {
  constexpr int kRounds = 60;
  {
    auto r = makeInstance();
    ASSERT_TRUE(saveAsNew(r->program, "Name 0", 1));
  }
  std::mt19937 random(7);
  for (int round = 0; round < kRounds; ++round) {
    const pid_t saver = startChild(nullptr, [round] {
      auto r = makeInstance();
      r->program.pollBank();
      for (int n = 1;; ++n) {  // renames the preset again and again until killed
        const std::string current = label(r->program, 0);
        if (!replace(r->program, current, "Name " + std::to_string(round * 1000 + n), n))
          return false;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);

    auto next = makeInstance();
    next->program.pollBank();  // the next process's first look
    const std::vector<std::string> files = entries(zampFolder());
    ASSERT_EQ(files.size(), 1u) << round << ": " << ::testing::PrintToString(files);
    EXPECT_EQ(files[0].substr(0, 3), "01 ");
    EXPECT_EQ(label(next->program, 0), presetName(files[0]));
  }
}

}  // namespace
}  // namespace effect_test
