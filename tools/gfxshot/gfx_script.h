#pragma once
// A tiny @gfx script for looking at what the gfx runtime draws: one call per line,
// "name arg arg ...", where name is a drawing built-in (gfx_rect, gfx_hq_arc, ...), "set"
// with a variable name and a value (set gfx_hq 1), or "mem" with an index and values stored
// from there (mem 100 1 2 3). '#' starts a comment.

#include <string>
#include <vector>

namespace jsfx {
class Program;
}

namespace gfxshot {

struct ScriptLine {
  int lineNumber = 0;
  std::string name;
  std::vector<double> args;
  std::vector<std::string> words;  // the arguments as written (for set's variable name)
};

// Parses a script; on an unknown name or a bad number gives false and an error text.
bool parseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

// Runs each line on the program (inside @gfx).
void runScript(const std::vector<ScriptLine>& lines, jsfx::Program& program);

// A scene with every kind of shape, in plain and high-quality drawing.
const char* defaultScript();

}  // namespace gfxshot
