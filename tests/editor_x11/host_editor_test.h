// A Linux host's side of an editor for the tests: a private Xvfb server, a connection that
// plays the user at it, a bundle loaded through the host library with one instance, and its
// editor attached to a host window whose run loop the test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "host/editor_window.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/x11_client.h"
#include "tests/runtime/temp_folder.h"
#include "tests/support/private_x_server.h"

namespace testing_support {

inline vsthost::HostContext& editorTestHost() {
    static vsthost::HostContext host("editor x11 test");
    return host;
}

class HostEditorTest : public ::testing::Test {
protected:
    // The private server's screen, as Xvfb's -screen takes it: width x height x depth.
    explicit HostEditorTest(const std::string& screen = "1280x1024x24") : server(screen.c_str()) {}

    void SetUp() override {
        if (!server.available()) GTEST_SKIP() << server.reason();
        setenv("JSFX_PREFERENCES_DIR", prefs.path().c_str(), 1);
        ASSERT_TRUE(client.connected());
    }
    void TearDown() override {
        editor.reset();
        plugin.reset();
        module.reset();
        unsetenv("JSFX_PREFERENCES_DIR");
    }

    void load(const char* bundle) {
        std::string error;
        module = vsthost::Module::load(bundle, &editorTestHost(), &error);
        ASSERT_TRUE(module) << error;
        plugin = vsthost::Plugin::create(*module, editorTestHost(), &error);
        ASSERT_TRUE(plugin) << error;
    }
    void open() {
        std::string error;
        editor = vsthost::EditorWindow::open(*plugin, &error);
        ASSERT_TRUE(editor) << error;
        child = client.firstChild(editor->parentWindow());
        ASSERT_NE(child, 0u);
    }
    vsthost::RunLoop& loop() { return plugin->host().runLoop(); }
    // The bound only limits how long a failing test waits; a passing one returns at once.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
        return loop().runUntil(
            [&] {
                client.process();
                return done();
            },
            timeoutMs);
    }

    PrivateXServer server;
    TempFolder prefs;
    vsthost::X11Client client;
    std::unique_ptr<vsthost::Module> module;
    std::unique_ptr<vsthost::Plugin> plugin;
    std::unique_ptr<vsthost::EditorWindow> editor;
    vsthost::XWindow child = 0;
};

}  // namespace testing_support
