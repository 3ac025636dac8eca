// The one-line UTF-8 text field: the encoder, the byte limit, the keys, scrolling that keeps
// the caret visible, the caret's x and placement by a click.

#include <gtest/gtest.h>

#include <string>

#include "ui_presets_fixture.h"

namespace effect_test {
namespace {

// The name dialog's string handle; every helper in the fixture reads and writes this one field.
constexpr double kField = jsfx::Program::kNamedBase + 8;  // name_edit

// A harness that has run one frame, with helpers that write the field's text and caret directly,
// send keys with a 64-byte limit and lay the field out.
class TextField : public ::testing::Test {
 protected:
  TextField() { ui.frame(); }

  // The caret is a byte offset into the UTF-8 text, and the view goes back to 0 so each case
  // starts unscrolled.
  void set(const std::string& text, double caret) {
    {
      jsfx::StringAccess access(&ui.program);
      *ui.program.writableString(kField) = text;
    }
    p.pt_pos = caret;
    p.pt_view = 0;
  }
  std::string text() const { return ui.text(kField); }
  // The limit 64 is the buffer size: as the 64-byte test shows, a key is refused when the result
  // would reach 64 bytes.
  void key(double code) { p.textFieldKey(kField, code, 64); }
  // The field laid out in the dialog's font at the base scale, inner width w - 20.
  void layout(double w, double clicked = 0, double mx = 0) {
    ui.program.selectFont(11);
    // The arguments after the field are x 0, y 0, width w, height 30, side inset 9, the click
    // flag, the mouse x and the mouse y 15, which lies inside the 30-pixel height.
    p.layoutTextField(kField, 0, 0, w, 30, 9, clicked, mx, 15);
  }
  // Overwrites the field with s, so callers must set their own text again afterwards.
  double width(const std::string& s) {
    set(s, 0);
    return p.textPrefixWidth(kField, 0, double(s.size()));
  }

  UiHarness ui;
  LinearVXR_Program& p = ui.program;
};

// Each code is inserted at caret 1 of "ab". Refused codes leave both text and caret unchanged:
// code points above 0x10FFFF, surrogates, controls, 127, negatives and packed key names.
TEST_F(TextField, EncodesCodePointsAsUtf8AndRefusesNonCharacters) {
  const struct {
    double code;
    std::string bytes;  // inserted; empty when refused
  } cases[] = {
      {'A', "A"},
      {0x20, " "},
      {0x7E, "~"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},
      {0xD800, ""},
      {0xDFFF, ""},
      {127, ""},
      {31, ""},
      {9, ""},
      {0, ""},
      {-65, ""},
      {packedKey("down"), ""},
      {packedKey("pgup"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    set("ab", 1);
    p.insertTypedChar(kField, 64, c.code);
    EXPECT_EQ(text(), "a" + c.bytes + "b");
    // The caret advances by the bytes inserted, e.g. 0x1F600 is four bytes, so it moves from 1 to
    // 5.
    EXPECT_EQ(p.pt_pos, 1 + double(c.bytes.size()));
  }
}

TEST_F(TextField, ANameNeverReaches64Bytes) {
  const struct {
    size_t before;
    double code;
    bool accepted;
  } cases[] = {
      {62, 'x', true},   {62, 0xE9, false}, {61, 0xE9, true},    {63, 'x', false},
      {60, 0x20AC, true}, {60, 0x1F600, false}, {59, 0x1F600, true},
  };
  // Worked cases: 62 bytes plus 'x' gives 63 and is kept, while 62 plus the two bytes of 0xE9
  // would reach 64 and is refused; 60 plus the three-byte euro gives 63 and is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.code);
    set(std::string(c.before, 'a'), double(c.before));
    key(c.code);
    EXPECT_EQ(text().size() > c.before, c.accepted);
    EXPECT_LE(text().size(), 63u);
  }
}

// Packed key names count in either byte order ("left" or "tfel"), and the caret steps over a
// multi-byte character as one unit.
TEST_F(TextField, KeysMoveByWholeCharactersAndDelete) {
  const std::string euro = "\xE2\x82\xAC";
  const struct {
    const char* what;
    std::string before;
    double caret;
    double code;
    std::string after;
    double caretAfter;
  } cases[] = {
      {"left over a 3-byte character", "a" + euro, 4, packedKey("left"), "a" + euro, 1},
      {"left, reversed bytes", "a" + euro, 4, packedKey("tfel"), "a" + euro, 1},
      {"right over it", "a" + euro + "b", 1, packedKey("rght"), "a" + euro + "b", 4},
      {"left at the start", "ab", 0, packedKey("left"), "ab", 0},
      {"right at the end", "ab", 2, packedKey("rght"), "ab", 2},
      {"home", "abc", 2, packedKey("home"), "abc", 0},
      {"end", "abc", 1, packedKey("end"), "abc", 3},
      {"end, reversed bytes", "abc", 1, packedKey("dne"), "abc", 3},
      {"backspace removes a 3-byte character", "a" + euro, 4, kBackspaceKey, "a", 1},
      {"backspace at the start", "ab", 0, kBackspaceKey, "ab", 0},
      {"delete", "a" + euro + "b", 1, packedKey("del"), "ab", 1},
      {"delete as 127", "abc", 1, 127, "ac", 1},
      {"delete at the end", "ab", 2, packedKey("del"), "ab", 2},
      {"up ignored", "ab", 1, packedKey("up"), "ab", 1},
      {"up reversed ignored", "ab", 1, packedKey("pu"), "ab", 1},
      {"F1 ignored", "ab", 1, packedKey("f1"), "ab", 1},
      {"F12 ignored", "ab", 1, 26172, "ab", 1},
      {"tab inserts nothing", "ab", 1, 9, "ab", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set(c.before, c.caret);
    key(c.code);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(p.pt_pos, c.caretAfter);
  }
}

TEST_F(TextField, CaretAtTheFirstVisibleCharacterSitsAtTheLeftEdge) {
  set("abcdef", 6);
  layout(200);
  EXPECT_GT(p.pt_caret_x, 0);
  // Home: the caret at the first visible character measures nothing, whatever was measured
  // before.
  key(packedKey("home"));
  layout(200);
  EXPECT_EQ(p.pt_view, 0);
  EXPECT_EQ(p.pt_caret_x, 0);
}

TEST_F(TextField, ALongNameScrollsToKeepTheCaretVisible) {
  const std::string name(40, 'w');
  // The text has 80 - 2 * 9 - 2 = 60 pixels between the insets.
  const double inner = 80 - 2 * 9 - 2;
  set(name, double(name.size()));
  layout(80);
  EXPECT_GT(p.pt_view, 0);
  EXPECT_LE(p.pt_caret_x, inner);
  // Text handle kNamedBase + 7 holds the visible slice, so with the caret at the end the slice
  // runs from the view to the last byte: view plus its size is 40.
  EXPECT_EQ(p.pt_view + double(ui.text(jsfx::Program::kNamedBase + 7).size()),  // pt_visible
            double(name.size()));
  const double endView = p.pt_view;

  key(packedKey("home"));
  layout(80);
  EXPECT_EQ(p.pt_view, 0);
  EXPECT_EQ(ui.text(jsfx::Program::kNamedBase + 7).substr(0, 1), "w");

  // Deleting near the end pulls the hidden text at the left back into view.
  key(packedKey("end"));
  layout(80);
  for (int i = 0; i < 10; ++i) key(kBackspaceKey);
  layout(80);
  EXPECT_LT(p.pt_view, endView);
  EXPECT_LE(p.textPrefixWidth(kField, p.pt_view, double(text().size())), inner);
  // The view is the earliest start whose tail still fits: one byte further left and the 30
  // remaining w's overflow the 60 pixels.
  EXPECT_GT(p.textPrefixWidth(kField, p.pt_view - 1, double(text().size())), inner);
}

TEST_F(TextField, AClickPutsTheCaretAtTheNearestBoundary) {
  const double wide = width("W");
  const struct {
    double offset;  // from the left of the second character
    double caret;
  } cases[] = {{0.2, 1}, {0.49, 1}, {0.5, 2}, {0.9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    set("WWW", 3);
    // The mouse x is the inset 9, plus one W, plus the fraction of the second W; below half snaps
    // to boundary 1 and half or more to boundary 2.
    layout(200, 1, 9 + wide + c.offset * wide);
    EXPECT_EQ(p.pt_pos, c.caret);
  }
  // Outside the field or without a click the caret stays.
  set("WWW", 3);
  layout(200, 0, 9 + wide / 4);
  EXPECT_EQ(p.pt_pos, 3);
  // A mouse y of 45 lies below the 30-pixel field, so the click does not move the caret.
  p.layoutTextField(kField, 0, 0, 200, 30, 9, 1, 9 + wide / 4, 45);
  EXPECT_EQ(p.pt_pos, 3);
}

}  // namespace
}  // namespace effect_test
