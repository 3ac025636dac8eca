// The compressor's saved state through the built bundle: A, B and a named user preset travel
// in the state chunk, reach the shared user bank and its preset file, and come back unchanged.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include "abi_support.h"
#include "tests/runtime/temp_folder.h"
#include "tests/support/file_traps.h"
#include "tests/support/folder_refusals.h"
#include "tests/support/state_chunk.h"
#include "tests/support/zamp_state_chunk.h"

using namespace Steinberg;
using shelltest::Session;

namespace {

namespace fs = std::filesystem;

// Sets environment variables for a scope and puts the old values back.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A "JSFXVST3" chunk: the 31 sliders at the given values, a state of the current form with
// A, B and user preset 0 named "Bass" (current), and bypass off.
std::vector<char> chunkWithPresets(const std::vector<double>& sliders) {
    using testing_support::putFloat;
    std::vector<char> blob;
    // Mark, B active, user preset 0 current, help on in English, the loudness estimate, 3 slots.
    for (float v : {-7342.f, 1.f, 2.f, 1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 3.f})
        putFloat(blob, v);
    for (int slot : {0, 1, 2}) {
        putFloat(blob, static_cast<float>(slot));
        putFloat(blob, 1.f);
        for (size_t n = 0; n < 31; ++n)
            putFloat(blob, static_cast<float>(sliders[n] + (n == 0 ? slot : 0)));
    }
    for (float v : {-7343.f, 1.f, 0.f}) putFloat(blob, v);
    const std::string name = "Bass";
    for (size_t i = 0; i < 64; ++i)
        putFloat(blob, i < name.size() ? static_cast<float>(name[i]) : 0.f);
    return testing_support::stateChunk(sliders, blob);
}

}  // namespace

TEST(ZampPresets, ABAndANamedUserPresetRoundTripThroughTheBundle) {
    testing_support::TempFolder folder;
    EnvironmentScope presets("HALVIK_PRESETS_DIR", folder.path());
    EnvironmentScope gmem("JSFX_GMEM_DIR", folder.file("gmem"));
    const std::vector<double> sliders = {30, 45, 0, 0, 0,  -6, -12, 0, 0, 0, 2, 0, 0, 0, 0, 0,
                                         0,  50, 75, 1, 2, 90, 2500, 0, 0, 0, 0, 0, 0, 80, 1};
    const std::vector<char> chunk = chunkWithPresets(sliders);
    const fs::path file = fs::path(folder.path()) / "ZAMP" / "01 Bass.hkpreset";

    Session a(ZAMP_BUNDLE);
    a.prepare(48000, 512);
    ASSERT_EQ(a.plugin->loadState(chunk), kResultOk);
    EXPECT_TRUE(fs::exists(file));  // the user preset went into the shared bank and its file
    std::vector<char> saved;
    ASSERT_TRUE(a.plugin->saveState(&saved));
    EXPECT_EQ(saved, chunk);

    // A second instance sees the same preset in the bank: it adds nothing and saves the same.
    Session b(ZAMP_BUNDLE);
    b.prepare(48000, 512);
    ASSERT_EQ(b.plugin->loadState(saved), kResultOk);
    std::vector<char> again;
    ASSERT_TRUE(b.plugin->saveState(&again));
    EXPECT_EQ(again, chunk);
    const fs::directory_iterator listing(file.parent_path());
    EXPECT_EQ(std::distance(listing, fs::directory_iterator()), 1);
}

// Pipes and devices where the module expects its files (a preset of the user bank, the gmem
// file) would hold a blocking open for good: loading the bundle and a state with a user
// preset, and saving the state, all return.
TEST(ZampPresets, PipesAndDevicesInPlaceOfItsFilesHoldNothingUp) {
    testing_support::TempFolder folder;
    EnvironmentScope presets("HALVIK_PRESETS_DIR", folder.path());
    EnvironmentScope gmem("JSFX_GMEM_DIR", folder.file("gmem"));
    fs::create_directories(folder.file("ZAMP"));
    fs::create_directories(folder.file("gmem"));
    const char* presetNames[] = {"01 pipe.hkpreset", "02 link.hkpreset", "03 device.hkpreset"};
    for (size_t i = 0; i < std::size(presetNames); ++i)
        testing_support::plantBlocking(testing_support::kBlockingKinds[i],
                                       folder.file("ZAMP") + "/" + presetNames[i]);
    testing_support::plantBlocking(testing_support::Blocking::kPipe,
                                   folder.file("gmem") + "/KEMB_NamedV1.gmem");
    const std::vector<double> sliders = {30, 45, 0, 0, 0,  -6, -12, 0, 0, 0, 2, 0, 0, 0, 0, 0,
                                         0,  50, 75, 1, 2, 90, 2500, 0, 0, 0, 0, 0, 0, 80, 1};
    const std::vector<char> chunk = chunkWithPresets(sliders);
    EXPECT_TRUE(testing_support::succeedsInChildWithin(20, [&] {
        Session a(ZAMP_BUNDLE);
        a.prepare(48000, 512);
        if (a.plugin->loadState(chunk) != kResultOk) return false;
        std::vector<char> saved;
        return a.plugin->saveState(&saved) && !saved.empty();
    }));
    // The user preset went to the first slot that no entry holds.
    EXPECT_TRUE(fs::exists(folder.file("ZAMP") + "/04 Bass.hkpreset"));
}

// A shared presets folder that every user may write: a second user saves and deletes there
// although the first one made the folder (and everything in it): the lock needs no write
// permission of its own.
TEST(ZampPresets, AnotherUserSavesIntoAFolderThatEveryUserMayWrite) {
    testing_support::TempFolder folder;
    EnvironmentScope presets("HALVIK_PRESETS_DIR", folder.path());
    EnvironmentScope gmem("JSFX_GMEM_DIR", folder.file("gmem"));
    std::vector<double> sliders = {30, 45, 0, 0, 0,  -6, -12, 0, 0, 0, 2, 0, 0, 0, 0, 0,
                                   0,  50, 75, 1, 2, 90, 2500, 0, 0, 0, 0, 0, 0, 80, 1};
    {
        Session first(ZAMP_BUNDLE);
        first.prepare(48000, 512);
        ASSERT_EQ(first.plugin->loadState(chunkWithPresets(sliders)), kResultOk);
    }
    ASSERT_TRUE(fs::exists(folder.file("ZAMP") + "/01 Bass.hkpreset"));
    for (const std::string& path : {folder.path(), folder.file("ZAMP"), folder.file("gmem")})
        ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    sliders[0] = 60;  // another preset of the same name
    const std::vector<char> chunk = chunkWithPresets(sliders);
    const int status = testing_support::asAnotherUser([&] {
        Session second(ZAMP_BUNDLE);
        second.prepare(48000, 512);
        return second.plugin->loadState(chunk) == kResultOk &&
               fs::exists(folder.file("ZAMP") + "/02 Bass.hkpreset");
    });
    if (status == testing_support::kCannotChangeUser) GTEST_SKIP() << "cannot change user here";
    EXPECT_EQ(status, 0);
}

namespace {

// An instance with the state of a project that brings the user preset of that name.
std::unique_ptr<Session> instanceBringing(const std::string& preset) {
    auto session = std::make_unique<Session>(ZAMP_BUNDLE);
    session->prepare(48000, 512);
    EXPECT_EQ(session->plugin->loadState(testing_support::chunkWithUserPresets({preset})), kResultOk);
    return session;
}

using testing_support::entries;

}  // namespace

// A project of eight instances closed while another host holds the presets folder, each
// instance with a preset that the project brought waiting for the folder: the instances end
// one after another and wait for the folder about a second in all, not a second each. When the
// other host lets go 300 ms into the close, every waiting preset is written; with the folder
// free, nothing waits at all.
TEST(ZampPresets, InstancesEndingTogetherWaitForAHeldFolderOnce) {
    using Clock = std::chrono::steady_clock;
    enum class Folder { kHeldThroughout, kLetGoSoon, kFree };
    for (const Folder how : {Folder::kHeldThroughout, Folder::kLetGoSoon, Folder::kFree}) {
        SCOPED_TRACE(int(how));
        testing_support::TempFolder folder;
        EnvironmentScope presets("HALVIK_PRESETS_DIR", folder.path());
        EnvironmentScope gmem("JSFX_GMEM_DIR", folder.file("gmem"));
        const fs::path zamp = fs::path(folder.path()) / "ZAMP";
        fs::create_directories(zamp);
        auto other = std::make_unique<testing_support::FolderHeldByAnotherProcess>(zamp.string());
        if (how == Folder::kFree) other.reset();
        ASSERT_TRUE(!other || other->held());

        constexpr int kInstances = 8;
        std::vector<std::unique_ptr<Session>> project;
        for (int i = 0; i < kInstances; ++i) project.push_back(instanceBringing("P" + std::to_string(i)));
        ASSERT_EQ(entries(zamp).size(), how == Folder::kFree ? size_t(kInstances) : 0u);

        std::thread letGo;
        if (how == Folder::kLetGoSoon)
            letGo = std::thread([&other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                other->letGo();
            });
        const Clock::time_point start = Clock::now();
        project.clear();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (letGo.joinable()) letGo.join();

        // A wait per instance would take eight seconds or more; writing eight presets on a busy
        // machine under a sanitizer has been seen to take two.
        constexpr double kWellBelowAWaitEach = 6.0;
        EXPECT_LT(seconds, kWellBelowAWaitEach);
        if (how != Folder::kHeldThroughout) {
            EXPECT_EQ(entries(zamp).size(), size_t(kInstances));
            continue;
        }
        EXPECT_GT(seconds, 0.9) << "the first instance waits for the folder";
        EXPECT_TRUE(entries(zamp).empty());

        // Later, the folder free again: an instance that ends does its work, and once it has
        // had the folder, the next end that finds it held waits for it anew.
        auto late = instanceBringing("Late");
        other->letGo();
        late.reset();
        EXPECT_EQ(entries(zamp), std::vector<std::string>{"01 Late.hkpreset"});
        testing_support::FolderHeldByAnotherProcess again(zamp.string());
        ASSERT_TRUE(again.held());
        auto last = instanceBringing("Last");
        const Clock::time_point lastStart = Clock::now();
        last.reset();
        EXPECT_GT(std::chrono::duration<double>(Clock::now() - lastStart).count(), 0.9);
    }
}
