// The fixture bundle loaded through the host library, for tests of the host and the renderer.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "host/module.h"
#include "host/plugin.h"

// Loads the fixture and creates one instance. A second dlopen keeps the library mapped after
// the module is destroyed, so its call log can still be read.
class FixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        keepLoaded_ = dlopen(vsthost::bundleLibraryPath(FIXTURE_BUNDLE_PATH).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(keepLoaded_, nullptr);
        clearLog_ = reinterpret_cast<void (*)()>(dlsym(keepLoaded_, "fixtureClearLog"));
        log_ = reinterpret_cast<const char* (*)()>(dlsym(keepLoaded_, "fixtureLog"));
        clearLog_();
        std::string error;
        module = vsthost::Module::load(FIXTURE_BUNDLE_PATH, &host, &error);
        ASSERT_TRUE(module) << error;
        plugin = vsthost::Plugin::create(*module, host, &error);
        ASSERT_TRUE(plugin) << error;
    }
    void TearDown() override {
        plugin.reset();
        module.reset();
        if (keepLoaded_) dlclose(keepLoaded_);
    }
    std::string log() const { return log_(); }
    void clearLog() { clearLog_(); }

    vsthost::HostContext host;
    std::unique_ptr<vsthost::Module> module;
    std::unique_ptr<vsthost::Plugin> plugin;

private:
    void* keepLoaded_ = nullptr;
    void (*clearLog_)() = nullptr;
    const char* (*log_)() = nullptr;
};
