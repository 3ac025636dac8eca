// The three colour themes (slider 21: 0 Graphite, 1 Console, 2 Instrument): the one table
// of the interface's colours, applied into the tk_ variables every frame, and the colour
// setters every widget draws with.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "jsfx/gfx/gfx_builtins.h"

using linear_vxr::finiteOrZero;
using linear_vxr::Variables;

namespace {

// One colour variable and its 0xRRGGBB value in each theme.
struct ThemeColour {
  // Pointer to the member of Variables this row writes; applyTheme stores through it into the
  // program, so each row sets exactly one tk_ variable.
  double Variables::*variable;
  double graphite, console, instrument;
};

// Each of the three value columns is chosen whole by applyTheme, so a new colour needs a row with
// a value for every theme.
constexpr ThemeColour kThemeColours[] = {
    {&Variables::tk_acc, 0xF7C956, 0xE3A43A, 0xFF5A1F},
    {&Variables::tk_band, 0x45C1B5, 0xE3A43A, 0xF5C21B},
    {&Variables::tk_bg, 0x222328, 0x2B2C2E, 0xD6D6D2},
    {&Variables::tk_btn, 0x3B3C43, 0xACACA7, 0xE8E8E5},
    {&Variables::tk_btnhot, 0x484A52, 0xC4C4BF, 0xF7F7F4},
    {&Variables::tk_btntxt, 0xE2C46A, 0x252525, 0x1A1A1A},
    {&Variables::tk_cap, 0xD9D2BC, 0xC4C4BF, 0x262626},
    {&Variables::tk_capedge, 0x121214, 0x111213, 0x111111},
    {&Variables::tk_caphot, 0xF2ECDC, 0xDCDCD8, 0x3A3A3A},
    {&Variables::tk_capline, 0x5A564C, 0x252525, 0xF2F2F2},
    {&Variables::tk_cdim, 0x8D8F99, 0xA9A8A2, 0x5C5C59},
    {&Variables::tk_cdis, 0x484A52, 0x5A5A57, 0xA6A6A2},
    {&Variables::tk_chot, 0xD2D4DC, 0xECEBE6, 0x1A1A1A},
    {&Variables::tk_ctext, 0xD6D8E0, 0xECEBE6, 0x1A1A1A},
    {&Variables::tk_cval, 0xC8CAD2, 0xECEBE6, 0x1A1A1A},
    {&Variables::tk_cvalhot, 0xF7F8FA, 0xFFFFFF, 0x000000},
    {&Variables::tk_fadbg, 0x18191D, 0x2F3033, 0xE3E3DF},
    {&Variables::tk_ftick, 0x3A3B41, 0x55565A, 0xA6A6A2},
    {&Variables::tk_ftick0, 0x60626A, 0x8A8B8F, 0x5C5C59},
    {&Variables::tk_grid, 0x24252A, 0x28292C, 0x262626},
    {&Variables::tk_head, 0x1A1B1F, 0x37383B, 0xDCDCD8},
    {&Variables::tk_kbody, 0x141517, 0x242528, 0x212121},
    {&Variables::tk_key, 0x26272C, 0xACACA7, 0xCFCFCA},
    {&Variables::tk_keyhot, 0x34353C, 0xC4C4BF, 0xDCDCD7},
    {&Variables::tk_keytxt, 0x8D8F99, 0x252525, 0x3A3A38},
    {&Variables::tk_keytxthot, 0xD6D8E0, 0x111111, 0x000000},
    {&Variables::tk_kptr, 0xECEEF2, 0xFFFFFF, 0xF2F2F2},
    {&Variables::tk_kring, 0x2E3135, 0x4E4F53, 0x1A1A1A},
    {&Variables::tk_kringhot, 0x5A5D64, 0x6C6D72, 0x000000},
    {&Variables::tk_ktrack, 0x383940, 0x4A4B4F, 0xB8B8B3},
    {&Variables::tk_less, 0xE0705F, 0xE0705F, 0xC4462F},
    {&Variables::tk_litink, 0x121214, 0x252525, 0xFFFFFF},
    {&Variables::tk_more, 0x6FBF73, 0x6FBF73, 0x3F8F45},
    {&Variables::tk_ndim, 0x484A52, 0x6E6E6A, 0x8E8E8A},
    {&Variables::tk_out, 0xF7C956, 0xE3A43A, 0xA63A0C},
    {&Variables::tk_pill, 0x26272C, 0x232426, 0xCACAC6},
    {&Variables::tk_pillon, 0x4B4C54, 0xF4F2EB, 0x1A1A1A},
    {&Variables::tk_pillontxt, 0xF7C956, 0x252525, 0xFFFFFF},
    {&Variables::tk_pilltxt, 0x8D8F99, 0xA9A8A2, 0x3A3A38},
    {&Variables::tk_plate, 0x000000, 0xC63F35, 0xFF5A1F},
    {&Variables::tk_rail, 0x34353B, 0x0E0F10, 0x1A1A1A},
    {&Variables::tk_rule, 0x4C4E56, 0x66676B, 0x969692},
    {&Variables::tk_scr, 0x18191D, 0x1B1C1E, 0x151515},
    {&Variables::tk_sdim, 0x8D8F99, 0xA9A8A2, 0x8A8A86},
    {&Variables::tk_sel, 0x45C1B5, 0xF4F2EB, 0x1A1A1A},
    {&Variables::tk_selink, 0x121214, 0x252525, 0xFFFFFF},
    {&Variables::tk_sin, 0x6A6E74, 0x6C6B66, 0x6E6E6E},
    {&Variables::tk_strip, 0x1C1D21, 0x37383B, 0xE3E3DF},
    {&Variables::tk_title, 0xF7C956, 0xFFFFFF, 0xFFFFFF},
};

// Pins the row count so that adding or removing a row fails to compile until this count is changed
// with it.
static_assert(sizeof(kThemeColours) / sizeof(kThemeColours[0]) == 49,
              "the table holds every theme colour of the interface");

// A colour component by truncation to a 64-bit integer (NaN 0, saturated at the limits).
double colourByte(double c, double divisor, bool masked) {
  // The colour is divided by the channel's place value and truncated, so lower channels fall away.
  // For example, colour 65536*10 + 256*20 + 30 gives 10 for red, 5140 for green and 655390 for
  // blue before masking.
  const int64_t v = jsfx::toInt64Saturated(c / divisor);
  // Masking keeps the low byte: green 5140 becomes 20 and blue 655390 becomes 30, each then scaled
  // to 20/255 and 30/255, the 0..1 range gfx_set takes.
  return double(masked ? (v & 0xFF) : v) / 255;
}

}  // namespace

void LinearVXR_Program::applyTheme(double style) {
  // The style is rounded half up and then clamped. For example, 1.4 gives 1, 1.6 gives 2, and 2.6
  // rounds to 3 and is clamped to 2.
  th_style = linear_vxr::clampTo(finiteOrZero(std::floor(style + 0.5)), 0, 2);
  // Compared with a tolerance rather than exactly; any style that is neither 0 nor 1 falls through
  // to the instrument column.
  const bool graphite = std::fabs(th_style) < 1e-5;
  const bool console = !graphite && std::fabs(th_style - 1) < 1e-5;
  // Every table row is written on each call, so no tk_ colour keeps a value from the previous
  // theme.
  for (const ThemeColour& c : kThemeColours)
    this->*c.variable = graphite ? c.graphite : console ? c.console : c.instrument;
}

// The colour is a packed 0xRRGGBB number and alpha a 0..1 opacity, both passed on to gfx_set.
void LinearVXR_Program::setColourAlpha(double colour, double alpha) {
  // Red is not masked: a colour above 0xFFFFFF gives a red above 1, as the formula says.
  linear_vxr::callBuiltin(jsfx::gfx_set, this,
                          {colourByte(colour, 65536, false), colourByte(colour, 256, true),
                           colourByte(colour, 1, true), alpha});
}

// Fully opaque.
void LinearVXR_Program::setColour(double colour) { setColourAlpha(colour, 1); }

// Components are already 0..1 and go to gfx_set unchanged, for the fixed colours that do not
// follow the theme.
void LinearVXR_Program::setRgb(double red, double green, double blue, double alpha) {
  linear_vxr::callBuiltin(jsfx::gfx_set, this, {red, green, blue, alpha});
}
