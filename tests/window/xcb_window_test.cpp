// The xcb backend's windows on a private Xvfb server: sizes the protocol cannot carry, a grab
// that takes the pointer, keys another program sends. A second connection of the test's own
// looks at the server and acts as the other program.

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/private_x_server.h"
#include "window/window.h"

namespace {

using Type = window::Event::Type;

// Keeps every event in arrival order, so a test can later ask whether a type came at all.
struct RecordingSink : window::EventSink {
  void handleEvent(const window::Event& event) override { events.push_back(event); }
  bool saw(Type type) const {
    for (const window::Event& e : events)
      if (e.type == type) return true;
    return false;
  }
  std::vector<window::Event> events;
};

class XcbWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the private server the test is skipped, not failed.
    if (!server.available()) GTEST_SKIP() << server.reason();
    std::string error;
    connection = window::Connection::open(&error);
    ASSERT_TRUE(connection) << error;
    // The second connection goes to the display named by the environment and plays the other
    // program.
    other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    // Each test's child windows are made inside this pop-up, 200 x 150 at (100, 100).
    parent = connection->createPopup(100, 100, 200, 150, parentSink, false, &error);
    ASSERT_TRUE(parent) << error;
  }
  void TearDown() override {
    // other stays null when SetUp skipped before connecting.
    if (other != nullptr) xcb_disconnect(other);
  }
  // Waits until the server has handled everything the test's connection asked for.
  void sync() { free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); }
  // Delivers what the window connection received, until done() or a bounded number of waits.
  bool dispatchUntil(const std::function<bool()>& done) {
    // At most 200 waits of up to 10 ms each bound a failing test to about two seconds. done() is
    // checked before each wait, so a passing test returns early.
    for (int i = 0; i < 200 && !done(); ++i) connection->waitAndDispatch(10);
    // Asked once more, since the last wait may have brought what done() looks for.
    return done();
  }
  std::unique_ptr<window::Window> child(int width, int height, RecordingSink& sink) {
    std::string error;
    auto made = connection->createChild(parent->nativeHandle(), width, height, sink, &error);
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value; callers assert on the result.
    EXPECT_TRUE(made) << error;
    return made;
  }

  testing_support::PrivateXServer server;
  std::unique_ptr<window::Connection> connection;
  xcb_connection_t* other = nullptr;
  RecordingSink parentSink;
  std::unique_ptr<window::Window> parent;
};

TEST_F(XcbWindows, AChildTooWideForTheProtocolIsMadeAsWideAsItCanBe) {
  RecordingSink sink;
  // 70000 does not fit the protocol's signed 16-bit size, so the width is expected clamped to
  // 0x7FFF = 32767.
  auto wide = child(70000, 20, sink);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width(), 0x7FFF);
  connection->dispatchEvents();
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
      other, xcb_get_geometry(other, xcb_window_t(wide->nativeHandle())), nullptr);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->width, 0x7FFF) << "the server's window is the one the view draws for";
  EXPECT_EQ(geometry->height, 20);
  free(geometry);
}

TEST_F(XcbWindows, AGrabThatTakesThePointerCancelsWhatTheWindowUnderItHolds) {
  RecordingSink sink;
  auto view = child(200, 150, sink);
  ASSERT_TRUE(view);
  // The child must exist on the server before the other connection moves the pointer into it.
  sync();
  xcb_warp_pointer(other, XCB_NONE, xcb_window_t(view->nativeHandle()), 0, 0, 0, 0, 20, 20);
  sync();
  ASSERT_TRUE(dispatchUntil([&] { return sink.saw(Type::MouseMove); })) << "the pointer came in";
  // Drops the entry events so that only what the grab causes is checked.
  sink.events.clear();
  RecordingSink menuSink;
  std::string error;
  auto menu = connection->createPopup(500, 500, 50, 50, menuSink, true, &error);
  ASSERT_TRUE(menu) << error;
  EXPECT_TRUE(dispatchUntil([&] { return sink.saw(Type::MouseCancel); }));
  // The view must report a cancelled interaction, not an ordinary exit of the pointer.
  EXPECT_FALSE(sink.saw(Type::MouseExit));
}

TEST_F(XcbWindows, KeysAnotherProgramSendsAreMarkedAsSent) {
  RecordingSink sink;
  auto view = child(200, 150, sink);
  ASSERT_TRUE(view);
  sync();
  // A zeroed event with only the fields delivery needs. 38 is the A key in the pc105 codes of the
  // keyboard test.
  xcb_key_press_event_t key{};
  key.response_type = XCB_KEY_PRESS;
  key.detail = 38;
  key.event = xcb_window_t(view->nativeHandle());
  key.same_screen = 1;
  // The server marks any event delivered through SendEvent as sent, and the view must pass that
  // mark on in the event's sent field.
  xcb_send_event(other, 0, key.event, XCB_EVENT_MASK_KEY_PRESS,
                 reinterpret_cast<const char*>(&key));
  // No reply is awaited here, so the request must be flushed by hand.
  xcb_flush(other);
  ASSERT_TRUE(dispatchUntil([&] { return sink.saw(Type::KeyDown); }));
  for (const window::Event& e : sink.events) {
    if (e.type == Type::KeyDown) {
      EXPECT_TRUE(e.sent);
    }
  }
}

}  // namespace
