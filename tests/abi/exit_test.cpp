// A host that leaves with exit() while an instance of the bundle is alive, releasing it from its
// own static destructors: the process ends cleanly (also under the sanitizers) and the late
// release still does its work, such as writing the shared gmem block's file.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "abi_support.h"
#include "tests/runtime/temp_folder.h"

extern char** environ;

namespace {

struct Ended {
    int status = -1;
    std::string errors;      // what the process wrote to its standard error
    double exitSeconds = -1;  // from its call to exit() to its end, as the steady clock saw it
};

Ended runExitHost(const std::string& bundle, const std::string& folder, const char* mode = nullptr) {
    const std::string errorFile = folder + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = EXIT_HOST;
    std::vector<char*> argv = {program.data(), const_cast<char*>(bundle.c_str()),
                               const_cast<char*>(folder.c_str()), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    Ended ended;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &ended.status, 0);
    const auto end = std::chrono::steady_clock::now().time_since_epoch();
    posix_spawn_file_actions_destroy(&actions);
    // The steady clock is the system's monotonic clock, the same in every process.
    long long began = 0;
    if (std::ifstream(folder + "/exit-began") >> began)
        ended.exitSeconds = std::chrono::duration<double>(end - std::chrono::nanoseconds(began)).count();
    std::ifstream in(errorFile);
    std::ostringstream text;
    text << in.rdbuf();
    ended.errors = text.str();
    return ended;
}

TEST(Exit, AHostThatExitsWithAnInstanceAliveEndsCleanly) {
    for (const char* bundle : {ZAMP_BUNDLE, PROBE_BUNDLE}) {
        SCOPED_TRACE(bundle);
        testing_support::TempFolder folder;
        const Ended ended = runExitHost(bundle, folder.path());
        ASSERT_TRUE(WIFEXITED(ended.status)) << "ended by signal " << WTERMSIG(ended.status) << "\n" << ended.errors;
        EXPECT_EQ(WEXITSTATUS(ended.status), 0) << ended.errors;
        EXPECT_EQ(ended.errors, "");
    }
    // ZAMP's user bank lives in gmem: its block's file is written when the last program goes.
    testing_support::TempFolder folder;
    ASSERT_EQ(WEXITSTATUS(runExitHost(ZAMP_BUNDLE, folder.path()).status), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() + "/gmem/KEMB_NamedV1.gmem"));
}

// The same host, having loaded a project that brings a user preset while another host held the
// presets folder: the instance's end waits for the folder and writes the preset.
TEST(Exit, AnInstanceReleasedAtExitWritesThePresetsThatWaitForTheFolder) {
    testing_support::TempFolder folder;
    const Ended ended = runExitHost(ZAMP_BUNDLE, folder.path(), "held");
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.errors;
    ASSERT_EQ(WEXITSTATUS(ended.status), 0) << ended.errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() + "/presets/ZAMP/01 Kept.hkpreset"));
}

// The same host with eight instances, each with a preset of its own waiting, while the other
// host holds the folder for good: the exit waits for it about a second in all, not a second
// per instance, and still ends cleanly.
TEST(Exit, InstancesReleasedAtExitWaitForAHeldFolderOnce) {
    testing_support::TempFolder folder;
    const Ended ended = runExitHost(ZAMP_BUNDLE, folder.path(), "held-many");
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.errors;
    EXPECT_EQ(WEXITSTATUS(ended.status), 0) << ended.errors;
    EXPECT_EQ(ended.errors, "");
    // Timed from the call to exit() alone: loading eight instances beforehand can take seconds
    // of its own on a busy machine under a sanitizer.
    EXPECT_GT(ended.exitSeconds, 0.9) << "the first instance waits for the folder";
    EXPECT_LT(ended.exitSeconds, 6.0) << "eight instances, not eight seconds";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() + "/presets/ZAMP"));
}

}  // namespace
