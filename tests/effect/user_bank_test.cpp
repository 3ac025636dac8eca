// The user presets shared through the gmem bank and mirrored in preset files.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "preset_fixture.h"

namespace effect_test {
namespace {

using UserBank = PresetsTest;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void appendLittleEndian(std::string& out, uint64_t bits, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(bits >> (8 * i)));
}

// Stores the settings with Depth at depth as user preset k under the name.
void publish(LinearVXR_Program& p, int k, const std::string& name, double depth) {
  p.slider1 = depth;
  saveUserPreset(p, k, name);
}

// A current-form state holding user presets (k, Depth, name) with preset_current.
std::string stateWith(std::initializer_list<std::tuple<int, double, std::string>> users,
                      double presetCurrent) {
  Blob b;
  b.add({-7342, 0, presetCurrent, 1, 0, 0, 0, 0, 0, 0, 1, 1});
  b.add(double(users.size()));
  for (const auto& u : users) {
    std::vector<double> sliders = defaultSliders();
    sliders[0] = std::get<1>(u);
    b.add(2 + std::get<0>(u)).record(sliders);
  }
  b.add({-7343, double(users.size())});
  for (const auto& u : users) b.add(std::get<0>(u)).name(std::get<2>(u));
  return b.bytes();
}

TEST_F(UserBank, SavingBassWritesItsItemAndTheFileWithTheExactBytes) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  EXPECT_EQ(p.firstFreeUserSlot(), 0);
  p.slider1 = 42.5;
  p.slider22 = 101.3;
  saveUserPreset(p, 0, "Bass");
  EXPECT_EQ(p.preset_current, 2);
  EXPECT_EQ(p.firstFreeUserSlot(), 1);
  EXPECT_EQ(label(p, 0), "Bass");

  std::string expected = "HLVKPRE1";
  appendLittleEndian(expected, 96, 4);
  std::vector<double> values = {1};
  for (int n = 1; n <= 31; ++n) values.push_back(p.sliderVariable(n));
  for (char c : std::string("Bass")) values.push_back(double(uint8_t(c)));
  values.resize(96, 0.0);
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    appendLittleEndian(expected, bits, 8);
  }
  EXPECT_EQ(entries(zampFolder()), std::vector<std::string>{"01 Bass.hkpreset"});
  EXPECT_EQ(fileBytes(zampFolder() / "01 Bass.hkpreset"), expected);
  EXPECT_EQ(std::vector<double>(bankItem(p, 0), bankItem(p, 0) + 96), values);
  EXPECT_EQ(bank(p)[1000], 7342);
}

TEST_F(UserBank, TwoProgramsSeeEachOthersSavesAndDeletes) {
  auto a = makeInstance();
  auto b = makeInstance();
  LinearVXR_Program& pa = a->program;
  LinearVXR_Program& pb = b->program;
  pa.pollBank();
  pb.pollBank();
  for (int k = 0; k < 5; ++k) publish(pa, k, "Preset " + std::to_string(k), 10 + k);
  pb.pollBank();
  EXPECT_EQ(pb.localUserSlotUsed(4), 1);
  EXPECT_EQ(label(pb, 4), "Preset 4");
  EXPECT_EQ(pb.cell(pb.snapAddress(6) + 1), 14);

  // Deleting user preset 4 clears it everywhere; only the instance where it was current
  // forgets the current preset.
  pa.preset_current = 6;
  pb.preset_current = 6;
  pa.deleteUserPreset(4);
  EXPECT_EQ(pa.preset_current, -1);
  EXPECT_EQ(pa.localUserSlotUsed(4), 0);
  EXPECT_EQ(bankItem(pa, 4)[0], 0);
  for (const std::string& name : entries(zampFolder())) EXPECT_NE(name.substr(0, 3), "05 ");
  EXPECT_EQ(entries(zampFolder()).size(), 4u);
  pb.pollBank();
  EXPECT_EQ(pb.localUserSlotUsed(4), 0);
  EXPECT_EQ(label(pb, 4), "User 5");
  EXPECT_EQ(pb.preset_current, 6);

  // And the other way round.
  publish(pb, 9, "From B", 77);
  pa.pollBank();
  EXPECT_EQ(label(pa, 9), "From B");
  EXPECT_EQ(pa.cell(pa.snapAddress(11) + 1), 77);
}

TEST_F(UserBank, NamesAreCutAt63BytesAndEmptyOnesGetTheSlotNumber) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  const std::string seventy(70, 'x');
  saveUserPreset(p, 0, seventy);
  EXPECT_EQ(label(p, 0), seventy.substr(0, 63));
  EXPECT_EQ(p.cell(p.user_names + 63), 0);
  saveUserPreset(p, 3, "");
  EXPECT_EQ(label(p, 3), "User 4");
  EXPECT_EQ(label(p, 9), "User 10");  // unnamed and unused
  saveUserPreset(p, 1, "Ступень");    // UTF-8 bytes, one per value
  EXPECT_EQ(label(p, 1), "Ступень");
  EXPECT_EQ(p.cell(p.user_names + 64), 0xD0);
  const std::vector<std::string> files = entries(zampFolder());
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1], "02 ______________.hkpreset");  // the store's own file-name rule
  EXPECT_EQ(files[2], "04 User 4.hkpreset");
}

// Each case prepares the bank and its files through another instance, then loads a state into
// a second one; the bank, the loading instance and the files are checked afterwards.
struct MergeCase {
  const char* what;
  std::function<void(LinearVXR_Program& other, const fs::path& folder)> before;
  std::string state;
  int loads;
  std::function<void(LinearVXR_Program& loaded, LinearVXR_Program& other, const fs::path& folder)>
      check;
};

TEST_F(UserBank, AStateLoadMergesItsPresetsWithTheBankAndTheFiles) {
  const MergeCase cases[] = {
      {"a new preset goes to the first free item, and the current preset follows it",
       [](LinearVXR_Program& o, const fs::path&) { publish(o, 0, "Bass", 11); },
       stateWith({{0, 55, "Kick"}}, 2), 1,
       [](LinearVXR_Program& l, LinearVXR_Program& o, const fs::path& folder) {
         EXPECT_EQ(label(l, 0), "Bass");
         EXPECT_EQ(label(l, 1), "Kick");
         EXPECT_EQ(l.cell(l.snapAddress(3) + 1), 55);
         EXPECT_EQ(l.preset_current, 3);
         EXPECT_EQ(entries(folder),
                   (std::vector<std::string>{"01 Bass.hkpreset", "02 Kick.hkpreset"}));
         o.pollBank();
         EXPECT_EQ(label(o, 1), "Kick");
       }},
      {"an identical preset adds nothing, also when loaded twice",
       [](LinearVXR_Program& o, const fs::path&) { publish(o, 0, "Bass", 11); },
       stateWith({{0, 11, "Bass"}}, 2), 2,
       [](LinearVXR_Program& l, LinearVXR_Program&, const fs::path& folder) {
         EXPECT_EQ(l.localUserSlotUsed(1), 0);
         EXPECT_EQ(l.preset_current, 2);
         EXPECT_EQ(entries(folder), std::vector<std::string>{"01 Bass.hkpreset"});
       }},
      {"a preset equal to another item shows up under that item's number",
       [](LinearVXR_Program& o, const fs::path&) { publish(o, 7, "Pad", 70); },
       stateWith({{2, 70, "Pad"}}, 4), 1,
       [](LinearVXR_Program& l, LinearVXR_Program&, const fs::path& folder) {
         EXPECT_EQ(l.localUserSlotUsed(2), 0);
         EXPECT_EQ(l.localUserSlotUsed(7), 1);
         EXPECT_EQ(label(l, 7), "Pad");
         EXPECT_EQ(l.preset_current, 9);
         EXPECT_EQ(entries(folder), std::vector<std::string>{"08 Pad.hkpreset"});
       }},
      {"with every item used a new preset is dropped and stops being current",
       [](LinearVXR_Program& o, const fs::path&) {
         for (int k = 0; k < 98; ++k) publish(o, k, "P" + std::to_string(k), k);
       },
       stateWith({{0, 99.5, "Extra"}}, 2), 1,
       [](LinearVXR_Program& l, LinearVXR_Program&, const fs::path& folder) {
         EXPECT_EQ(l.preset_current, -1);
         EXPECT_EQ(label(l, 0), "P0");
         EXPECT_EQ(l.firstFreeUserSlot(), -1);
         EXPECT_EQ(entries(folder).size(), 98u);
       }},
      {"a removed folder takes its presets with it: the bank does not write them back",
       [](LinearVXR_Program& o, const fs::path& folder) {
         publish(o, 0, "Bass", 11);
         publish(o, 5, "Lead", 12);
         fs::remove_all(folder);
       },
       Blob().bytes(), 1,
       [](LinearVXR_Program& l, LinearVXR_Program& o, const fs::path& folder) {
         EXPECT_TRUE(entries(folder).empty());
         EXPECT_EQ(l.localUserSlotUsed(5), 0);
         o.pollBank();
         EXPECT_EQ(o.localUserSlotUsed(0), 0);
       }},
      {"a file deleted by hand removes its preset",
       [](LinearVXR_Program& o, const fs::path& folder) {
         publish(o, 0, "Bass", 11);
         publish(o, 2, "Gone", 12);
         fs::remove(folder / "03 Gone.hkpreset");
       },
       Blob().bytes(), 1,
       [](LinearVXR_Program& l, LinearVXR_Program& o, const fs::path&) {
         EXPECT_EQ(l.localUserSlotUsed(0), 1);
         EXPECT_EQ(l.localUserSlotUsed(2), 0);
         EXPECT_EQ(bankItem(l, 2)[0], 0);
         o.pollBank();
         EXPECT_EQ(o.localUserSlotUsed(2), 0);
       }},
      {"a short file gives an item whose missing values are 0",
       [](LinearVXR_Program& o, const fs::path&) {
         publish(o, 5, "Long name", 33);
         double* item = bankItem(o, 5);
         // Save the item's first 40 values only: the record and 8 bytes of the name.
         double slot = 5, base = 1016 + 96 * 5, count = 40, name = base + 32, length = 64,
                folder = jsfx::Program::kNamedBase + 1;
         double* argv[] = {&slot, &base, &count, &name, &length, &folder};
         ASSERT_EQ(jsfx::preset_save(&o, 6, argv), 1);
         item[40] = 123;  // the bank's own copy is overwritten by the file
       },
       Blob().bytes(), 1,
       [](LinearVXR_Program& l, LinearVXR_Program&, const fs::path&) {
         EXPECT_EQ(l.localUserSlotUsed(5), 1);
         EXPECT_EQ(l.cell(l.snapAddress(7) + 1), 33);
         EXPECT_EQ(label(l, 5), "Long nam");
         EXPECT_EQ(bankItem(l, 5)[40], 0);
       }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const MergeCase& c = cases[i];
    SCOPED_TRACE(c.what);
    const fs::path root = fs::path(temporary.path()) / std::to_string(i);
    jsfx::setPresetsDirectory(root.string());
    auto other = makeInstance();
    auto loader = makeInstance();
    other->program.pollBank();
    c.before(other->program, root / "ZAMP");
    for (int n = 0; n < c.loads; ++n) loader->loadState(c.state);
    c.check(loader->program, other->program, root / "ZAMP");
  }
}

// The state of an undo snapshot as the shell captures it, and its recall.
std::string captureSnapshot(EffectRunner& r) {
  r.program.ser_quick = 1;
  const std::string blob = r.instance.saveSerializedState();
  r.program.ser_quick = 0;
  return blob;
}
void recallSnapshot(EffectRunner& r, const std::string& blob) {
  r.program.ser_quick = 1;
  r.instance.loadSerializedState(blob);
  r.program.ser_quick = 0;
  r.instance.finishStateRead();
}

// Only a project state brings back a preset that was deleted: not an undo, and not the first
// frame of an instance whose copy of the presets lagged behind.
TEST_F(UserBank, ADeletedPresetComesBackOnlyWithAProjectStateThatHoldsIt) {
  auto a = makeInstance();
  auto b = makeInstance();
  LinearVXR_Program& pa = a->program;
  pa.pollBank();
  publish(pa, 0, "Kept", 10);
  publish(pa, 1, "Gone", 20);
  b->loadState(stateWith({{1, 20, "Gone"}}, -1));  // b's editor is never opened
  const std::string before = captureSnapshot(*a);
  pa.deleteUserPreset(1);

  recallSnapshot(*a, before);  // the host's undo
  EXPECT_EQ(pa.localUserSlotUsed(1), 0);
  EXPECT_EQ(label(pa, 0), "Kept");
  b->program.pollBank();  // b's first frame
  EXPECT_EQ(b->program.localUserSlotUsed(1), 0);
  EXPECT_EQ(entries(zampFolder()), std::vector<std::string>{"01 Kept.hkpreset"});

  a->loadState(before);  // a project state holding it
  EXPECT_EQ(label(pa, 1), "Gone");
  EXPECT_EQ(entries(zampFolder()),
            (std::vector<std::string>{"01 Kept.hkpreset", "02 Gone.hkpreset"}));
}

// A file of a slot that the store cannot read belongs to someone: no merge or save writes into
// its slot, and it stays as it was.
TEST_F(UserBank, AFileTheStoreCannotReadKeepsItsSlot) {
  fs::create_directories(zampFolder());
  const std::string foreign = "HLVKPRE9 a later format";
  std::ofstream(zampFolder() / "01 Later.hkpreset", std::ios::binary) << foreign;
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  r->loadState(stateWith({{0, 55, "Kick"}}, 2));
  EXPECT_EQ(label(p, 1), "Kick");
  EXPECT_EQ(p.preset_current, 3);
  p.slider1 = 66;
  p.saveAsNewUserPreset();  // the dialog for the first free preset in this instance's view
  ASSERT_EQ(p.name_edit_slot, 0);
  p.commitNameEntry();
  p.saveCommittedUserPreset();
  EXPECT_EQ(p.localUserSlotUsed(0), 0);
  EXPECT_EQ(p.preset_current, 4);
  EXPECT_EQ(entries(zampFolder()), (std::vector<std::string>{"01 Later.hkpreset", "02 Kick.hkpreset",
                                                             "03 User 1.hkpreset"}));
  EXPECT_EQ(fileBytes(zampFolder() / "01 Later.hkpreset"), foreign);
}

// A state whose current number lies a hair below user preset 6, loaded after a project gave the
// bank a preset in slot 5: the number is taken for preset 6 and nothing else, so the state
// saved then reads back to the same bytes (a found fault: the bank's presets were read off by
// a fraction of a slot, and the second read dropped the current preset).
TEST_F(UserBank, ACurrentNumberAHairOffASlotReadsBackTheSame) {
  auto r = makeInstance();
  r->loadState(stateWith({{5, 70, "Five"}}, -1));
  r->loadState(stateWith({}, 2 + std::nextafter(6.0f, 0.0f)));
  const std::string saved = r->instance.saveSerializedState();
  r->loadState(saved);
  EXPECT_EQ(r->instance.saveSerializedState(), saved);
}

// Values that are not numbers, from a state, a preset file or the gmem file behind the bank,
// are made sound where they are read; loading the same state again then adds nothing.
TEST_F(UserBank, PresetsFromOutsideAreMadeSoundAndReadAgainAddNothing) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  std::vector<double> sliders = defaultSliders();
  sliders[0] = nan;    // Depth: its default
  sliders[1] = inf;    // Time: its default
  sliders[21] = -inf;  // Low Split: its default
  sliders[2] = 1e9;    // into its range
  Blob state;
  state.add({-7342, 0, 2, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2}).record(sliders);
  state.add({-7343, 1, 0}).name("Odd");
  state.values[state.values.size() - 61] = float(nan);  // inside the name: it ends there

  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  for (int load = 0; load < 3; ++load) r->loadState(state.bytes());
  EXPECT_EQ(entries(zampFolder()), std::vector<std::string>{"01 Odd.hkpreset"});
  EXPECT_EQ(p.firstFreeUserSlot(), 1);
  const std::vector<double> rec = record(p, 2);
  EXPECT_EQ(rec[1], 30);
  EXPECT_EQ(rec[2], 30);
  EXPECT_EQ(rec[3], linear_vxr::kSliders[2].maximum);
  EXPECT_EQ(rec[22], 88.3);
  EXPECT_EQ(label(p, 0), "Odd");
  const std::string saved = r->instance.saveSerializedState();
  r->loadState(saved);
  EXPECT_EQ(r->instance.saveSerializedState(), saved);

  // The same preset in its file, and in a bank that has no files, with the numbers it lacked.
  const fs::path file = zampFolder() / "01 Odd.hkpreset";
  std::vector<double> item(bankItem(p, 0), bankItem(p, 0) + 96);
  item[1] = nan;
  item[40] = inf;
  std::string bytes = "HLVKPRE1";
  appendLittleEndian(bytes, 96, 4);
  for (double v : item) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    appendLittleEndian(bytes, bits, 8);
  }
  std::ofstream(file, std::ios::binary) << bytes;
  auto fresh = makeInstance();
  fresh->program.pollBank();
  EXPECT_EQ(fresh->program.cell(fresh->program.snapAddress(2) + 1), 30);
  EXPECT_EQ(label(fresh->program, 0), "Odd");

  jsfx::setPresetsDirectory("");
  bankItem(p, 0)[1] = nan;  // as a gmem file may bring it
  auto another = makeInstance();
  another->program.pollBank();
  EXPECT_EQ(another->program.cell(another->program.snapAddress(2) + 1), 30);
  for (int load = 0; load < 2; ++load) another->loadState(saved);
  EXPECT_EQ(another->program.firstFreeUserSlot(), 1);
}

TEST_F(UserBank, AFolderThatCannotBeListedLeavesTheBankAlone) {
  auto other = makeInstance();
  auto loader = makeInstance();
  other->program.pollBank();
  publish(other->program, 0, "Bass", 11);
  publish(other->program, 3, "Lead", 12);
  ASSERT_EQ(chmod(temporary.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(zampFolder().c_str(), 0300), 0);  // may be entered and written, not listed

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Permissions do not bind the superuser: the merge runs as an unprivileged user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    LinearVXR_Program& l = loader->program;
    loader->loadState(std::string());
    const bool kept = l.localUserSlotUsed(0) == 1 && l.localUserSlotUsed(3) == 1 &&
                      bankItem(l, 0)[0] == 1 && bankItem(l, 3)[0] == 1;
    _exit(kept ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  chmod(zampFolder().c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace effect_test
