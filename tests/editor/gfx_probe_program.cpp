// The gfx probe's sections and description.
#include "gfx_probe_program.h"

#include <cmath>
#include <cstring>
#include "jsfx/builtins/core.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/text_builtins.h"
#include "jsfx/shared_value.h"

namespace gfx_probe {

namespace {

// Slider 1 starts at 0.5, which is the grey the tests expect on the first frame. Sliders 2 and 3
// start at 0 and take the menu choice and the drop count.
const jsfx::SliderInfo kSliders[] = {
    {1, "", 0.5, 0, 1, 0, "", nullptr, "Knob", 0},
    {2, "", 0, 0, 1, 0, "", nullptr, "Menu choice", 0},
    {3, "", 0, 0, 1, 0, "", nullptr, "Dropped", 0},
};

// The enum values index kLiterals, so the two must stay in the same order. kLiteralCount is the
// size handed to Program.
enum Literal { kFace, kMenuText, kLabel, kLiteralCount };
// Each literal carries its length: "Knob " is 5 with its trailing blank, and the menu's length
// comes from strlen.
const jsfx::StringLiteral kLiterals[] = {
    {"Arial", 5}, {kMenu, int32_t(std::strlen(kMenu))}, {"Knob ", 5}};

// A string handle is kLiteralBase plus the literal's index, so kMenuText is the base plus 1.
double handle(Literal literal) { return jsfx::Program::kLiteralBase + literal; }

// Pairs a name with a pointer to member, so findVariable and enumerateVariables share one table.
struct Variable {
    const char* name;
    double GfxProbe_Program::*member;
};
const Variable kVariables[] = {
    {"gfx_host_resize", &GfxProbe_Program::gfx_host_resize},
    {"gfx_zoom", &GfxProbe_Program::gfx_zoom},
    {"gfx_zoom_os", &GfxProbe_Program::gfx_zoom_os},
    {"gfx_zoom_req", &GfxProbe_Program::gfx_zoom_req},
    {"gfx_site_req", &GfxProbe_Program::gfx_site_req},
    {"gfx_open_req", &GfxProbe_Program::gfx_open_req},
    {"gfx_base_w", &GfxProbe_Program::gfx_base_w},
    {"gfx_base_h", &GfxProbe_Program::gfx_base_h},
    {"gfx_dragout_req", &GfxProbe_Program::gfx_dragout_req},
    {"gfxRuns", &GfxProbe_Program::gfxRuns},
    {"drawNothing", &GfxProbe_Program::drawNothing},
};

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

// 496 x 380 is the size the editor tests open at.
const jsfx::EffectDescriptor kDescriptor = {
    "Gfx Probe v2 (test)", 2, 2, 496, 380, 30, kSliders, 3, 1, "", 0x1000, 0, 0};

GfxProbe_Program::GfxProbe_Program() : Program(kLiterals, kLiteralCount, nullptr, 0, 0, 0x1000) {}

// Mouse and zoom values are copied before handleInput changes them. seenZoomRequest is read before
// a 'z' or 'x' key sets gfx_zoom_req in this frame.
void GfxProbe_Program::onGfx() {
    gfxRuns += 1;
    seenMouseX = mouse_x;
    seenMouseY = mouse_y;
    seenMouseCap = mouse_cap;
    seenWheel = mouse_wheel;
    seenZoom = gfx_zoom;
    seenZoomRequest = gfx_zoom_req;
    const Box knob = knobBox(int(gfx_w), int(gfx_h));
    handleInput(knob, menuButtonBox(int(gfx_w), int(gfx_h)));
    if (drawNothing == 0) paint(knob);
}

void GfxProbe_Program::handleInput(const Box& knob, const Box& menuButton) {
    const int cap = int(mouse_cap);
    // The press is true only on the frame where the left bit appears after a frame without it, so
    // holding the button opens the menu once.
    const bool leftPressed = (cap & 1) && leftWasDown_ == 0;
    leftWasDown_ = cap & 1;
    if (leftPressed && menuButton.contains(mouse_x, mouse_y)) showMenu();
    double* automate[] = {&slider1};
    // A drag begins only on a press inside the knob. Automating at once is what makes the host
    // hear "begin 1" on the press itself.
    if ((cap & 1) && dragging_ == 0 && knob.contains(mouse_x, mouse_y)) {
        dragging_ = 1;
        dragStartY_ = mouse_y;
        dragStartValue_ = jsfx::loadShared(slider1);
        jsfx::slider_automate(this, 1, automate);  // the host hears of the gesture at once
    }
    if (dragging_ != 0 && (cap & 1)) {
        // The new value is the start value plus the upward travel over the knob's height. With a
        // 190-pixel knob, 19 pixels up from 0.5 gives 0.6 and 38 up gives 0.7. The guard avoids
        // dividing by zero on a zero-height knob.
        const double v = clamp01(dragStartValue_ + (dragStartY_ - mouse_y) / (knob.height > 0 ? knob.height : 1));
        // An unchanged value sends no further edit.
        if (v != jsfx::loadShared(slider1)) {
            jsfx::storeShared(slider1, v);
            jsfx::slider_automate(this, 1, automate);
        }
    }
    if ((cap & 1) == 0) dragging_ = 0;
    // 1200 wheel units span the whole range: two notches of 120 make 240, which moves 0.5 to 0.7.
    // The wheel is zeroed so a later frame does not apply it again.
    if (mouse_wheel != 0) {
        jsfx::storeShared(slider1, clamp01(jsfx::loadShared(slider1) + mouse_wheel / 1200.0));
        mouse_wheel = 0;
        jsfx::slider_automate(this, 1, automate);
    }

    double first = 0;
    double* firstArgs[] = {&first};
    // A result above 0 at index 0 means at least one file. The loop then counts files until an
    // index returns 0 or less.
    if (jsfx::gfx_getdropfile(this, 1, firstArgs) > 0) {
        double count = 0;
        for (double i = 0;; ++i) {
            double* args[] = {&i};
            if (jsfx::gfx_getdropfile(this, 1, args) <= 0) break;
            count = i + 1;
        }
        drops += 1;
        double* dropped[] = {&slider3};
        // Slider 3 gets a tenth per file: two files give 0.2.
        jsfx::storeShared(slider3, clamp01(count / 10));
        jsfx::slider_automate(this, 1, dropped);
        double clear = -1;
        double* clearArgs[] = {&clear};
        // Index -1 empties the dropped-file list, so the next frame does not count the same drop
        // again.
        jsfx::gfx_getdropfile(this, 1, clearArgs);
    }

    double zero = 0;
    // Keys are read until gfx_getchar returns 0 or less, so every key queued before this frame is
    // handled.
    for (double c; (c = jsfx::gfx_getchar(this, &zero)) > 0;) {
        keys += 1;
        lastKey = c;
        if (c == 'z') gfx_zoom_req = 1.5;
        if (c == 'x') gfx_zoom_req = 1;
        if (c == 'w') gfx_site_req = 1;
        if (c == 'o') gfx_open_req = 1;
        if (c == 'd') gfx_dragout_req = 1;
        if (c == 'm') showMenu();
    }
}

void GfxProbe_Program::showMenu() {
    double menu = handle(kMenuText);
    double* args[] = {&menu};
    menuChoice = jsfx::gfx_showmenu(this, 1, args);
    // A choice of 0 means the menu was dismissed and leaves slider 2 alone. Choice n sets n / 10.
    if (menuChoice > 0) {
        double* choice[] = {&slider2};
        jsfx::storeShared(slider2, menuChoice / 10);
        jsfx::slider_automate(this, 1, choice);
    }
}

void GfxProbe_Program::paint(const Box& knob) {
    gfx_clear = -1;
    gfx_a = 1;
    gfx_r = ((kBackground >> 16) & 0xFF) / 255.0;
    gfx_g = ((kBackground >> 8) & 0xFF) / 255.0;
    gfx_b = (kBackground & 0xFF) / 255.0;
    double x = 0, y = 0, w = gfx_w, h = gfx_h;
    double* whole[] = {&x, &y, &w, &h};
    jsfx::gfx_rect(this, 4, whole);

    const double value = jsfx::loadShared(slider1);
    // Adding half a step makes the 8-bit channel land on knobGrey(value), whether the conversion
    // rounds or truncates.
    gfx_r = gfx_g = gfx_b = knobGrey(value) / 255.0 + 0.5 / 255.0;
    double kx = knob.left, ky = knob.top, kw = knob.width, kh = knob.height;
    double* box[] = {&kx, &ky, &kw, &kh};
    jsfx::gfx_rect(this, 4, box);

    // A zoom of 0 counts as 1. The font then scales with the zoom: at 1.25 it is floor(17.5) = 17.
    const double zoom = gfx_zoom > 0 ? gfx_zoom : 1;
    double index = 1, face = handle(kFace), size = std::floor(14 * zoom);
    double* font[] = {&index, &face, &size};
    jsfx::gfx_setfont(this, 3, font);
    gfx_r = gfx_g = gfx_b = 1;
    gfx_x = knob.left;
    // The label sits 20 pixels, times the zoom, above the knob's top.
    gfx_y = knob.top - std::floor(20 * zoom);
    double label = handle(kLabel);
    double* text[] = {&label};
    jsfx::gfx_drawstr(this, 1, text);
    // The value is shown as a whole percentage, so 0.5 shows 50.
    double percent = std::round(value * 100), digits = 0;
    jsfx::gfx_drawnumber(this, &percent, &digits);

    if (gfx_dragout_req != 0) {
        gfx_r = gfx_g = gfx_b = 1;
        double mx = 0, my = 0, side = kDragOutMarkSide;
        double* mark[] = {&mx, &my, &side, &side};
        jsfx::gfx_rect(this, 4, mark);
    }
}

// Handle 0 is passed to file_var together with menuChoice, so the chosen menu item goes with the
// effect's serialized state.
void GfxProbe_Program::onSerialize() {
    double zero = 0;
    jsfx::file_var(this, &zero, &menuChoice);
}

double* GfxProbe_Program::findVariable(const char* name) {
    for (const Variable& v : kVariables)
        if (std::strcmp(name, v.name) == 0) return &(this->*v.member);
    return Program::findVariable(name);
}

// Only the table's variables are listed here, not those Program knows.
void GfxProbe_Program::enumerateVariables(void (*callback)(const char*, double*, void*), void* user) {
    for (const Variable& v : kVariables) callback(v.name, &(this->*v.member), user);
}

}  // namespace gfx_probe
