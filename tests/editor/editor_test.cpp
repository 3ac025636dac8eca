// The editor's size rules, zoom and life with its host frame, on the fake window backend.

#include <gtest/gtest.h>

#include <cmath>

#include "editor_fixture.h"
#include "vst/ui_scale.h"

namespace {

using editor_test::EditorFixture;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

// Comparing width and height as a pair lets each check ignore the rect's origin; the rect (10, 10,
// 3010, 2010) gives {3000, 2000}.
std::pair<int, int> extent(const ViewRect& r) { return {r.getWidth(), r.getHeight()}; }

// Only the name "editor" yields a view. It opens at the descriptor's 496 x 380.
// checkSizeConstraint raises a too small rect to 248 x 190, half the base size, and leaves a
// larger one as it is.
TEST(Editor, OpensAtTheEffectsSizeAndKeepsToItsMinimum) {
  EditorFixture f;
  Steinberg::IPlugView* view = f.controller->createView("editor");
  ASSERT_NE(view, nullptr);
  ViewRect r;
  view->getSize(&r);
  EXPECT_EQ(extent(r), std::make_pair(496, 380));
  ViewRect small(0, 0, 100, 100);
  EXPECT_EQ(view->checkSizeConstraint(&small), kResultTrue);
  EXPECT_EQ(extent(small), std::make_pair(248, 190));
  ViewRect large(10, 10, 3010, 2010);
  view->checkSizeConstraint(&large);
  EXPECT_EQ(extent(large), std::make_pair(3000, 2000)) << "no maximum, no aspect ratio";
  EXPECT_EQ(view->canResize(), kResultTrue);
  view->release();

  EXPECT_EQ(f.controller->createView("other"), nullptr);
}

// Each side is raised on its own: only the width of 10 is lifted to 248, and the height of 1000
// stays.
TEST(Editor, AnEditorMadeSmallIsRaisedToTheMinimum) {
  EditorFixture f;
  f.makeEditor(10, 1000);
  EXPECT_EQ(extent(f.size()), std::make_pair(248, 1000));
}

TEST(Editor, TheZoomRequestResizesAndIsKeptInTheZoomFile) {
  struct Case {
    double request;
    int width, height;
    const char* file;
  };
  const Case cases[] = {
      {1.5, 744, 570, "1.5\n"},
      {3, 992, 760, "2\n"},
      {0.25, 248, 190, "0.5\n"},
      {4.0 / 3.0, 661, 507, "1.33333\n"},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case, so each zoom starts from the base size and an unwritten zoom file.
    EditorFixture f;
    f.open();
    f.program().gfx_zoom_req = c.request;
    f.view().runFrame();
    // One frame consumes the request and sets it back to 0.
    EXPECT_EQ(f.program().gfx_zoom_req, 0) << c.request;
    // The resize goes to the host frame as a request, and the editor's own size and window follow
    // it.
    ASSERT_FALSE(f.frame.requests.empty()) << c.request;
    EXPECT_EQ(extent(f.frame.requests.back()), std::make_pair(c.width, c.height)) << c.request;
    EXPECT_EQ(extent(f.size()), std::make_pair(c.width, c.height)) << c.request;
    EXPECT_EQ(f.window().width(), c.width) << c.request;
    EXPECT_EQ(f.zoomFile(), c.file) << c.request;
    // The next frame sees the request cleared and the new zoom.
    f.view().runFrame();
    EXPECT_EQ(f.program().seenZoomRequest, 0) << c.request;
    // The zoom @gfx sees is the controller's new zoom.
    EXPECT_DOUBLE_EQ(f.program().seenZoom, f.controller->uiZoom()) << c.request;
  }
}

// When the host refuses the resize, the editor still applies it with its minimum: the width of 600
// is kept, and the height of 100 is raised to 190.
TEST(Editor, ARefusingHostLeavesTheEditorToResizeItself) {
  EditorFixture f;
  f.open();
  f.frame.refuse = true;
  f.editor->requestResize(600, 100);
  EXPECT_EQ(extent(f.size()), std::make_pair(600, 190));
  EXPECT_EQ(f.window().height(), 190);
}

// The size is the base times the content scale. A factor close to the current one is ignored, one
// below 1 counts as 1 and one above 4 counts as 4, so 8 gives 496 x 380 times 4 = 1984 x 1520.
TEST(Editor, TheHostsContentScaleScalesTheSizeAndTheZoomOnce) {
  EditorFixture f;
  f.open();
  struct Step {
    float factor;
    int width, height;
    double scale;
  };
  const Step steps[] = {
      {2.0f, 992, 760, 2.0},     // 496 x 380 doubled
      {2.0005f, 992, 760, 2.0},  // too close to count
      {0.5f, 496, 380, 1.0},     // below 1 is 1
      {8.0f, 1984, 1520, 4.0},   // at most 4
  };
  Steinberg::IPlugViewContentScaleSupport* scale = nullptr;
  // queryInterface hands out a reference that is released after the loop.
  ASSERT_EQ(f.editor->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid,
                                     reinterpret_cast<void**>(&scale)),
            kResultOk);
  for (const Step& s : steps) {
    EXPECT_EQ(scale->setContentScaleFactor(s.factor), kResultOk);
    EXPECT_EQ(extent(f.size()), std::make_pair(s.width, s.height)) << s.factor;
    EXPECT_DOUBLE_EQ(f.controller->contentScale, s.scale) << s.factor;
  }
  scale->release();
  // The effect draws at zoom x content scale into a frame buffer of the window's own pixels:
  // on X11 the window's own scale is 1, so the content scale is not applied a second time.
  f.program().gfx_ext_retina = 1;
  f.view().runFrame();
  // 4.0 is zoom 1 times content scale 4, and the frame buffer matches the window at 1984 x 1520.
  EXPECT_DOUBLE_EQ(f.program().seenZoom, 4.0);
  EXPECT_EQ(f.shared().gfx.framebufferWidth(), 1984);
  EXPECT_EQ(f.shared().gfx.framebufferHeight(), 1520);
  EXPECT_EQ(f.program().gfx_ext_retina, 1);
}

// At zoom 1.25, an accepted base width of 600 gives 750 x 475 (600 * 1.25 and 380 * 1.25). Widths
// below the minimum, equal to the current one, too large to round, or NaN are ignored, with no
// resize and no override.
TEST(Editor, TheEffectsBaseSizeFollowsAtTheCurrentZoom) {
  EditorFixture f;
  f.controller->setUiZoom(1.25);
  f.open();
  // A picture that does not change runs every third tick: three ticks run one frame at least.
  auto request = [&f](double* variable, double value) {
    *variable = value;
    for (int i = 0; i < 3; ++i) f.view().runFrame();
  };
  // Requests made while opening are counted out, so only those caused by the base-size variables
  // are checked.
  const size_t before = f.frame.requests.size();
  request(&f.program().gfx_base_w, 99);     // too small
  request(&f.program().gfx_base_w, 496);    // the size it has
  request(&f.program().gfx_base_w, 1e300);  // no size at all (would overflow the rounding)
  request(&f.program().gfx_base_h, std::nan(""));
  EXPECT_EQ(f.frame.requests.size(), before);
  EXPECT_EQ(f.controller->baseWidthOverride, 0);
  EXPECT_EQ(f.controller->baseHeightOverride, 0);

  request(&f.program().gfx_base_w, 600);
  EXPECT_EQ(f.controller->baseEditorWidth(), 600);
  EXPECT_EQ(extent(f.size()), std::make_pair(750, 475));
  EXPECT_EQ(f.zoomFile(), "1.25\n");
  // The effect's variable is not cleared after use, unlike gfx_zoom_req.
  EXPECT_EQ(f.program().gfx_base_w, 600) << "the request stays";
}

// The controller remembers the size at close. The zoom file written afterwards, at 2.0, would give
// 992 x 760, yet the view reopens at 700 x 500.
TEST(Editor, ReopensAtTheSizeItClosedWithWithoutReadingTheFile) {
  EditorFixture f;
  f.open();
  f.editor->requestResize(700, 500);
  f.editor->removed();
  f.attached = false;
  f.editor->release();
  f.editor = nullptr;
  ASSERT_TRUE(jsfx::vst3::writeUiScale(gfx_probe::kDescriptor.name, 2.0));

  Steinberg::IPlugView* again = f.controller->createView("editor");
  ViewRect r;
  again->getSize(&r);
  EXPECT_EQ(extent(r), std::make_pair(700, 500));
  again->release();
}

// With no remembered size, the file's zoom of 1.5 gives 496 * 1.5 by 380 * 1.5 = 744 x 570.
TEST(Editor, WithoutARememberedSizeItOpensAtTheFilesZoom) {
  EditorFixture f;
  ASSERT_TRUE(jsfx::vst3::writeUiScale(gfx_probe::kDescriptor.name, 1.5));
  Steinberg::IPlugView* view = f.controller->createView("editor");
  ViewRect r;
  view->getSize(&r);
  EXPECT_EQ(extent(r), std::make_pair(744, 570));
  view->release();
}

// Three cases. An HWND parent is refused. A host frame without a run loop leaves the editor closed
// with no view. An X11 parent opens it with two timers, refuses a second attach and withdraws the
// timers on removal.
TEST(Editor, AttachesOnlyToAnX11WindowOfAHostThatLendsARunLoop) {
  {
    EditorFixture f;
    f.makeEditor(496, 380);
    f.editor->setFrame(&f.frame);
    EXPECT_EQ(f.editor->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(f.editor->attached(reinterpret_cast<void*>(uintptr_t(42)), "HWND"), kResultFalse);
    EXPECT_FALSE(f.controller->editorOpen());
  }
  {
    EditorFixture f;
    f.frame.withRunLoop = false;
    f.open();
    EXPECT_FALSE(f.attached);
    EXPECT_EQ(f.editor->view(), nullptr);
    EXPECT_FALSE(f.controller->editorOpen());
  }
  {
    EditorFixture f;
    f.open();
    EXPECT_TRUE(f.attached);
    EXPECT_TRUE(f.controller->editorOpen());
    // The frame timer at 30 per second, next to the controller's own.
    EXPECT_EQ(f.frame.loop.timers.size(), 2u);
    EXPECT_EQ(f.editor->attached(reinterpret_cast<void*>(uintptr_t(42)),
                                 Steinberg::kPlatformTypeX11EmbedWindowID),
              kResultFalse)
        << "already open";
    f.editor->removed();
    f.attached = false;
    EXPECT_FALSE(f.controller->editorOpen());
    EXPECT_TRUE(f.frame.loop.timers.empty()) << "withdrawn before the window goes";
  }
}

// A press on the knob sends "begin 1" at once. Removing the editor mid-drag must close that
// gesture and the group edit the drag opened.
TEST(Editor, ClosingEndsTheOpenGestureWithTheHost) {
  EditorFixture f;
  f.open();
  f.tick();  // the first frame resets the mouse variables
  // This clears the host calls made while opening and by the first frame, so only the drag's calls
  // are checked.
  f.handler.take();
  const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
  f.window().send(editor_test::mouse(window::Event::Type::MouseDown, knob.left + 5,
                                     knob.top + 50, window::kLeftButton));
  f.tick();
  f.window().send(editor_test::mouse(window::Event::Type::MouseMove, knob.left + 5,
                                     knob.top + 10, window::kLeftButton));
  f.tick();
  std::vector<std::string> calls = f.handler.take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "begin 1");
  f.editor->removed();
  f.attached = false;
  EXPECT_EQ(f.handler.take(), (std::vector<std::string>{"end 1", "group finish"}));
}

}  // namespace
