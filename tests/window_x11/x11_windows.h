#pragma once
// Windows of the window layer on a private X server, as an editor has them: a child window
// (the one that takes drops and drags files out) inside a top-level window that stands in for
// a host's (an override-redirect pop-up: there is no window manager), each pair on a
// connection of its own; and the user's connection that plays the pointer.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/x11_client.h"
#include "tests/support/private_x_server.h"
#include "window/window.h"

namespace window_x11 {

// Keeps every event a window gets.
class Recorder final : public window::EventSink {
 public:
  void handleEvent(const window::Event& event) override { events.push_back(event); }
  std::vector<window::Event> of(window::Event::Type type) const {
    std::vector<window::Event> found;
    for (const window::Event& e : events)
      if (e.type == type) found.push_back(e);
    return found;
  }
  std::vector<window::Event> events;
};

struct OurWindow {
  // A 300 x 200 child window in a top-level window at (x, y) on the screen.
  void open(int x, int y) {
    std::string error;
    connection = window::Connection::open(&error);
    ASSERT_TRUE(connection) << error;
    top = connection->createPopup(x, y, 300, 200, topSink, false, &error);
    ASSERT_TRUE(top) << error;
    child = connection->createChild(top->nativeHandle(), 300, 200, sink, &error);
    ASSERT_TRUE(child) << error;
  }
  vsthost::XWindow id() const { return vsthost::XWindow(child->nativeHandle()); }

  std::unique_ptr<window::Connection> connection;
  Recorder topSink, sink;
  std::unique_ptr<window::Window> top, child;
};

class WindowsOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.available()) GTEST_SKIP() << server.reason();
    ASSERT_TRUE(user.connected());
  }
  // Dispatches the events of every connection until done() answers true. The bound only
  // limits how long a failing test waits; a passing one returns as soon as it can.
  bool until(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& step : steps) step();
      user.process();
      if (done()) return true;
    }
    return false;
  }
  // Opens one of our windows whose events until() dispatches.
  void open(OurWindow& w, int x, int y) {
    w.open(x, y);
    if (w.child) steps.push_back([&w] { w.connection->waitAndDispatch(2); });
  }

  testing_support::PrivateXServer server;
  vsthost::X11Client user;
  std::vector<std::function<void()>> steps;
};

}  // namespace window_x11
