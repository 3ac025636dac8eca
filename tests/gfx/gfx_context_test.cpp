// GfxContext: construction, the frame cycle, the lazy clear, colours, modes and targets.

#include "jsfx/gfx/gfx_context.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo_program.h"

namespace {

using jsfx::GfxContext;

struct ContextFixture : ::testing::Test {
  demo::DemoGain_Program program;
  GfxContext context;
  ContextFixture() { program.gfxContext = &context; }
};

TEST_F(ContextFixture, StartsWithEmptySlotsAndQueues) {
  EXPECT_EQ(context.images.size(), 1024u);
  EXPECT_EQ(context.fonts.size(), 128u);
  for (const auto& slot : context.fonts) ASSERT_NE(slot, nullptr);
  EXPECT_EQ(context.currentFontIndex, -1);
  EXPECT_EQ(context.windowState, 7);
  EXPECT_EQ(context.framebufferWidth(), 0);
  EXPECT_EQ(context.dummyBitmap.width(), 1);
}

}  // namespace
