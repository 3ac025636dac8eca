// The input built-ins of the gfx runtime: keys, dropped files, the cursor and the menu.

#include <string>

#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_call.h"
#include "jsfx/string_edit.h"

namespace jsfx {

using gfxcall::arg;

double gfx_getchar(Program* p, double* c) {
  GfxContext* ctx = p->gfxContext;
  return ctx ? ctx->getChar(c) : 0.0;
}

double gfx_getdropfile(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx || argc <= 0) return 0;
  const int32_t i = toIntSaturated(arg(argc, argv, 0));
  if (i < 0) {
    ctx->droppedFiles.clear();
    return 0;
  }
  if (size_t(i) >= ctx->droppedFiles.size()) return 0;
  if (argc > 1) {
    const std::string& name = ctx->droppedFiles[size_t(i)];
    try {
      storeString(p, arg(argc, argv, 1), name.data(), name.size());
    } catch (...) {  // out of memory: the string stays as it was
    }
  }
  return 1;
}

double gfx_setcursor(Program* p, int argc, double** argv) {
  if (p->gfxContext && argc > 0) p->cursorId = toIntSaturated(arg(argc, argv, 0));
  return 0;
}

double gfx_showmenu(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx || argc <= 0 || !ctx->menuCallback) return 0;
  std::string menu;
  try {
    // Copied out so the string lock is not held while the view shows the menu.
    if (!copyString(p, arg(argc, argv, 0), &menu)) return 0;
  } catch (...) {
    return 0;
  }
  if (menu.empty()) return 0;
  try {
    return ctx->menuCallback(menu.c_str(), gfxcall::truncToInt(p->gfx_x),
                             gfxcall::truncToInt(p->gfx_y));
  } catch (...) {
    return 0;
  }
}

}  // namespace jsfx
