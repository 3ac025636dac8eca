// The JSFX_GFX_TRACE switch and the one-line trace of a gfx call.

#include <cstdio>

#include "jsfx/builtins/format_locale.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/program.h"
#include "sys/environment.h"

namespace jsfx {

bool gfxTraceEnabled() {
  // The variable is read once, on the first call. Setting it later has no effect for the rest of
  // the process.
  static const bool enabled = sys::environmentVariableSet("JSFX_GFX_TRACE");
  return enabled;
}

std::string gfxTraceLine(const char* name, int argc, double** args, const Program& program) {
  // The C locale makes the decimal point always '.'.
  const CLocaleScope cLocale;  // the same line whatever locale the host set
  std::string line = name ? name : "";
  line += '(';
  char number[64];
  for (int i = 0; i < argc; ++i) {
    // %.17g prints enough digits to round-trip a double. A null argument pointer prints as 0.
    std::snprintf(number, sizeof number, "%s%.17g", i ? ", " : "", args && args[i] ? *args[i] : 0.0);
    line += number;
  }
  char state[256];
  // Appends the program's colour, mode, destination and pen position after the arguments, ending
  // the line with a newline.
  std::snprintf(state, sizeof state, ") rgba=%g,%g,%g,%g mode=%g dest=%g x=%g y=%g\n",
                program.gfx_r, program.gfx_g, program.gfx_b, program.gfx_a, program.gfx_mode,
                program.gfx_dest, program.gfx_x, program.gfx_y);
  return line + state;
}

void observeGfxCall(const char* name, int argc, double** args, const Program& program) {
  const GfxContext* context = program.gfxContext;
  // The observer, when set, sees every traced call, whether or not the trace switch is on.
  if (context && context->callObserver) context->callObserver(name, argc, args, program);
}

void traceGfxCall(const char* name, int argc, double** args, const Program& program) {
  observeGfxCall(name, argc, args, program);
  if (!gfxTraceEnabled()) return;
  try {
    // Any exception while building the line is swallowed, so the line is skipped.
    std::fputs(gfxTraceLine(name, argc, args, program).c_str(), stderr);
  } catch (...) {  // out of memory: the line is skipped
  }
}

}  // namespace jsfx
