// The controller's parameter list and its four conversion operations.

#include "vst/controller.h"

#include <gtest/gtest.h>

#include <string>

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "test_definition.h"

namespace testing_vst {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using jsfx::vst3::Controller;

// 200 characters, more than the 128-unit title field holds, so the controller must cut it to 127
// characters plus the terminator.
const std::string kLongLabel(200, 'x');
// Slider 2 has default -12 in -48..0, so its normalized default is (-12 + 48) / 48 = 0.75. The
// tab-separated "Off\tOn" list gives slider 4 two entries and so one step. "Gain (dB)" splits into
// title and units, and the units-only "(ms)" leaves the title to be made from the id.
const jsfx::SliderInfo kSliders[] = {
    {4, "", 1, 0, 1, 1, "", "Off\tOn", "Mode", 0},
    {2, "", -12, -48, 0, 0.1, "", nullptr, "Gain (dB)", 0},
    {7, "", 0, 0, 10, 0, "", nullptr, "(ms)", 0},
    {9, "", 0, 0, 1, 0, "", nullptr, kLongLabel.c_str(), 0},
};
const jsfx::EffectDescriptor kDescriptor = {
    "Params", 2, 2, 0, 0, 30, kSliders, 4, 1, "ParamsTest", 0x10000, 0, 0};

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII texts compared here.
std::string narrow(const TChar* text) {
  std::string out;
  for (; *text; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Members are built in declaration order, so the descriptor scope is in place before the
// Controller is constructed.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(controller->initialize(&host), kResultOk); }
  // terminate balances initialize, and release drops the one reference that new gave.
  void TearDown() override {
    controller->terminate();
    controller->release();
  }
  DescriptorScope scope{&kDescriptor};
  HostApplication host;
  Controller* controller = new Controller();
};

TEST_F(ControllerTest, RegistersSlidersInTableOrderThenBypassAndEditState) {
  // Four sliders plus bypass and edit state.
  ASSERT_EQ(controller->getParameterCount(), 6);
  const struct {
    ParamID id;
    const char* title;
    const char* units;
    int32 steps;
    double defaultValue;
    int32 flags;
  } expected[] = {
      {4, "Mode", "", 1, 1.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
      {2, "Gain", "dB", 0, 0.75, ParameterInfo::kCanAutomate},
      {7, "Slider 7", "ms", 0, 0.0, ParameterInfo::kCanAutomate},
      {9, nullptr, "", 0, 0.0, ParameterInfo::kCanAutomate},
      {1000, "Bypass", "", 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
      {1001, "Edit state", "", 65535, 0.0, 0},
  };
  for (int32 i = 0; i < 6; ++i) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
    EXPECT_EQ(info.id, expected[i].id) << i;
    if (expected[i].title)
      EXPECT_EQ(narrow(info.title), expected[i].title) << i;
    else
      EXPECT_EQ(narrow(info.title), std::string(127, 'x'));  // cut to the field
    EXPECT_EQ(narrow(info.units), expected[i].units) << i;
    EXPECT_EQ(info.stepCount, expected[i].steps) << i;
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, expected[i].defaultValue) << i;
    EXPECT_EQ(info.flags, expected[i].flags) << i;
  }
}

TEST_F(ControllerTest, ValueTextsUseTheSliderTableAndBypassReadsOnOff) {
  String128 text;
  ASSERT_EQ(controller->getParamStringByValue(4, 1.0, text), kResultOk);
  EXPECT_EQ(narrow(text), "On");
  // Normalized 0.5 over -48..0 is -48 + 0.5 × 48 = -24, printed with one decimal.
  ASSERT_EQ(controller->getParamStringByValue(2, 0.5, text), kResultOk);
  EXPECT_EQ(narrow(text), "-24.0");
  // Bypass reads On from 0.5 up, so 0.49 reads Off.
  ASSERT_EQ(controller->getParamStringByValue(1000, 0.5, text), kResultOk);
  EXPECT_EQ(narrow(text), "On");
  ASSERT_EQ(controller->getParamStringByValue(1000, 0.49, text), kResultOk);
  EXPECT_EQ(narrow(text), "Off");
}

TEST_F(ControllerTest, TextsParseBackOrLeaveTheValueAlone) {
  ParamValue v = -1.0;
  TChar on[] = u"on";
  ASSERT_EQ(controller->getParamValueByString(4, on, v), kResultOk);
  EXPECT_EQ(v, 1.0);
  // The trailing unit is accepted: -12 parses and normalizes to 0.75.
  TChar gain[] = u"-12 dB";
  ASSERT_EQ(controller->getParamValueByString(2, gain, v), kResultOk);
  EXPECT_DOUBLE_EQ(v, 0.75);
  // A text that does not parse returns kResultFalse and leaves the value as it was.
  v = 0.3;
  TChar bad[] = u"loud";
  EXPECT_EQ(controller->getParamValueByString(2, bad, v), kResultFalse);
  EXPECT_EQ(v, 0.3);
}

TEST_F(ControllerTest, PlainAndNormalizedFollowTheSliderTable) {
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(2, 0.5), -24.0);
  EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(2, -12.0), 0.75);
  // Normalized 2.0 would give -48 + 2 × 48 = 48 unclamped; the result is held at the range top of
  // 0.
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(2, 2.0), 0.0);
  // Ids outside the table are the SDK's: its answer for a plain parameter is the value itself.
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(1000, 1.0), 1.0);
}

}  // namespace
}  // namespace testing_vst
