// Dragging a file out of our window: onto our own drop target in another program, and onto
// foreign targets that refuse, never answer or hold the pointer. The drag holds the pointer
// exactly while the button is held and never keeps the user-interface thread waiting.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "window/xcb_dnd.h"
#include "x11_windows.h"

namespace {

using window_x11::OurWindow;
using window_x11::WindowsOnX11;
using Type = window::Event::Type;

constexpr int kTargetX = 400;  // where the target's window lies on the screen (y 0)

// Another program's XDND-aware window at (kTargetX, 0), 300 x 200: it notes the messages a
// drag sends it and answers positions as told (or never).
class ForeignTarget {
 public:
  enum class Answer { Never, Refuse };

  explicit ForeignTarget(Answer answer) : answer_(answer) {
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    const uint32_t values[] = {1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, kTargetX, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, values);
    const uint32_t version = 5;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("XdndAware"),
                        XCB_ATOM_ATOM, 32, 1, &version);
    xcb_map_window(connection_, window_);
    sync();
  }
  ~ForeignTarget() { xcb_disconnect(connection_); }

  // Reads what arrived; the names of the XDND messages so far, in order.
  const std::vector<std::string>& messages() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
        const std::string name = nameOf(m->type);
        messages_.push_back(name);
        if (name == "XdndPosition" && answer_ == Answer::Refuse) answer(m->data.data32[0]);
      }
      free(event);
    }
    return messages_;
  }
  // Takes the pointer as another program's drag or menu would.
  bool takePointer() {
    xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool taken = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
    free(grab);
    return taken;
  }

 private:
  void sync() {
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
  }
  std::string nameOf(xcb_atom_t a) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, a), nullptr);
    std::string name;
    if (reply != nullptr)
      name.assign(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)));
    free(reply);
    return name;
  }
  void answer(xcb_window_t source) {
    // Not accepted; positions wanted.
    window::sendXdndMessage(connection_, source, atom("XdndStatus"), window_, 2, 0, 0, 0);
  }

  Answer answer_;
  xcb_connection_t* connection_;
  xcb_window_t root_, window_;
  std::vector<std::string> messages_;
};

TEST_F(WindowsOnX11, ADraggedFileReachesTheDropTargetUnderThePointerWithItsPath) {
  OurWindow source, target;
  ASSERT_NO_FATAL_FAILURE(open(source, 0, 0));
  ASSERT_NO_FATAL_FAILURE(open(target, kTargetX, 0));
  user.press(source.id(), 10, 10);
  ASSERT_TRUE(until([&] { return !source.sink.of(Type::MouseDown).empty(); }));

  const std::string path = "/music/a b/\xD0\xB6%#.wav";
  ASSERT_TRUE(source.child->startFileDrag(path, 5000));
  EXPECT_TRUE(user.pointerTaken()) << "the drag holds the pointer while the button is held";
  source.sink.events.clear();
  user.motion(source.id(), 100, 60, vsthost::kButton1Held);  // still over our own window
  user.motion(source.id(), kTargetX + 50, 60, vsthost::kButton1Held);
  user.release(source.id(), kTargetX + 50, 60);
  ASSERT_TRUE(until([&] { return !target.sink.of(Type::Drop).empty(); }));
  const window::Event drop = target.sink.of(Type::Drop)[0];
  EXPECT_EQ(drop.paths, std::vector<std::string>{path});
  EXPECT_EQ(drop.x, 50);
  EXPECT_EQ(drop.y, 60);
  EXPECT_FALSE(user.pointerTaken()) << "the release gave the pointer back";
  // (The window may see the pointer cross in and out as the grab starts and ends.)
  for (const window::Event& e : source.sink.of(Type::MouseMove))
    EXPECT_NE(e.y, 60) << "the moves belonged to the drag";
  EXPECT_TRUE(source.sink.of(Type::MouseUp).empty()) << "so did the release";
  EXPECT_TRUE(source.sink.of(Type::Drop).empty()) << "the window is no target of its own drag";
}

TEST_F(WindowsOnX11, ATargetThatRefusesOrNeverAnswersIsLeftAndGetsNothing) {
  struct Case {
    const char* what;
    ForeignTarget::Answer answer;
    std::vector<std::string> messages;
  };
  // Each position waits for the answer to the one before; the last one is sent once the
  // refusal of the first arrives, the leave then follows the refusal of the last. Silence is
  // taken as a refusal once the timeout has passed.
  const Case cases[] = {
      {"refuses", ForeignTarget::Answer::Refuse,
       {"XdndEnter", "XdndPosition", "XdndPosition", "XdndLeave"}},
      {"never answers", ForeignTarget::Answer::Never, {"XdndEnter", "XdndPosition", "XdndLeave"}},
  };
  OurWindow source;
  ASSERT_NO_FATAL_FAILURE(open(source, 0, 0));
  for (const Case& c : cases) {
    ForeignTarget target(c.answer);
    ASSERT_TRUE(source.child->startFileDrag("/music/a.wav", 200)) << c.what;
    user.motion(source.id(), kTargetX + 50, 60, vsthost::kButton1Held);
    user.motion(source.id(), kTargetX + 60, 60, vsthost::kButton1Held);
    user.release(source.id(), kTargetX + 60, 60);
    ASSERT_TRUE(until([&] { return target.messages().size() >= c.messages.size(); })) << c.what;
    EXPECT_EQ(target.messages(), c.messages) << c.what;
    EXPECT_FALSE(user.pointerTaken()) << c.what;
  }
}

TEST_F(WindowsOnX11, ADragThatCannotStartChangesNothing) {
  OurWindow source;
  ASSERT_NO_FATAL_FAILURE(open(source, 0, 0));
  EXPECT_FALSE(source.child->startFileDrag("music/relative.wav", 200));
  EXPECT_FALSE(source.child->startFileDrag("", 200));
  EXPECT_FALSE(source.child->startFileDrag("/" + std::string(window::kMaxDragPathBytes, 'a'), 200));
  EXPECT_FALSE(user.pointerTaken());
  ForeignTarget other(ForeignTarget::Answer::Never);
  ASSERT_TRUE(other.takePointer());
  EXPECT_FALSE(source.child->startFileDrag("/music/a.wav", 200))
      << "another program holds the pointer";
  user.motion(source.id(), 20, 30, vsthost::kButton1Held);
  EXPECT_TRUE(until([&] {
    for (const window::Event& e : source.sink.of(Type::MouseMove))
      if (e.x == 20 && e.y == 30) return true;
    return false;
  })) << "the window still has its input";
}

}  // namespace
