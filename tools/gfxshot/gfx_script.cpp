// Parsing and running the gfxshot scripts.

#include "gfx_script.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/program.h"

namespace gfxshot {

namespace {

// Calls gfx_lineto and always returns 0, so it fits the table's call signature whatever gfx_lineto
// itself returns.
double lineto(jsfx::Program* p, int argc, double** argv) {
  jsfx::gfx_lineto(p, argc, argv);
  return 0;
}

struct Builtin {
  const char* name;
  double (*call)(jsfx::Program*, int, double**);
};

// Both parseScript and runScript look names up in this table, so a call added here becomes usable
// in scripts with no other change.
const Builtin kBuiltins[] = {
    {"gfx_set", jsfx::gfx_set},         {"gfx_rect", jsfx::gfx_rect},
    {"gfx_line", jsfx::gfx_line},       {"gfx_lineto", lineto},
    {"gfx_circle", jsfx::gfx_circle},   {"gfx_arc", jsfx::gfx_arc},
    {"gfx_triangle", jsfx::gfx_triangle}, {"gfx_roundrect", jsfx::gfx_roundrect},
    {"gfx_gradrect", jsfx::gfx_gradrect}, {"gfx_hq_line", jsfx::gfx_hq_line},
    {"gfx_hq_arc", jsfx::gfx_hq_arc},   {"gfx_hq_rrect", jsfx::gfx_hq_rrect},
    {"gfx_hq_disc", jsfx::gfx_hq_disc}, {"gfx_hq_area", jsfx::gfx_hq_area},
};

// Linear search by exact, case-sensitive name. Gives null for an unknown name.
const Builtin* findBuiltin(const std::string& name) {
  for (const Builtin& b : kBuiltins)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  // Every physical line is counted, including blank and comment-only ones, so error messages point
  // at the right line of the file.
  while (std::getline(in, raw)) {
    ++number;
    const size_t hash = raw.find('#');
    // Everything from the first '#' onward is dropped, so a comment may follow a call on the same
    // line.
    if (hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    ScriptLine line;
    line.lineNumber = number;
    // A line with no word left, because it was blank or only a comment, produces no ScriptLine.
    if (!(words >> line.name)) continue;
    if (line.name != "set" && line.name != "mem" && !findBuiltin(line.name)) {
      *error = "line " + std::to_string(number) + ": unknown call " + line.name;
      return false;
    }
    std::string word;
    while (words >> word) {
      line.words.push_back(word);
      // For set, the first word is the variable name and is kept only in words, so args holds just
      // the value. For example, "set gfx_hq 1" gives words {"gfx_hq", "1"} and args {1}.
      if (line.name == "set" && line.words.size() == 1) continue;
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      // The whole word must be a number. "12" passes, while "12px" stops at 'p' and "px" stops at
      // once, and both fail.
      if (end == word.c_str() || *end) {
        *error = "line " + std::to_string(number) + ": not a number: " + word;
        return false;
      }
      line.args.push_back(v);
    }
    // Only set has its argument count checked here. mem and the built-ins accept any number of
    // arguments.
    if (line.name == "set" && (line.words.size() != 2)) {
      *error = "line " + std::to_string(number) + ": set takes a name and a value";
      return false;
    }
    lines->push_back(std::move(line));
  }
  return true;
}

void runScript(const std::vector<ScriptLine>& lines, jsfx::Program& program) {
  for (const ScriptLine& line : lines) {
    if (line.name == "set") {
      // A variable that the program does not know is skipped without an error.
      if (double* v = program.findVariable(line.words[0].c_str())) *v = line.args[0];
      continue;
    }
    if (line.name == "mem") {
      // The first argument is the start index and each later value goes to the next cell. "mem
      // 1000 5 6" stores 5 at 1000 and 6 at 1001; "mem 1000" alone writes nothing.
      for (size_t i = 1; i < line.args.size(); ++i)
        program.memRef(line.args[0] + double(i - 1)) = line.args[i];
      continue;
    }
    // The arguments are copied so the built-ins get pointers into a local vector and cannot change
    // the parsed script through them.
    std::vector<double> values = line.args;
    std::vector<double*> argv;
    for (double& v : values) argv.push_back(&v);
    // Lines produced by parseScript always carry a known name here, because parseScript rejects
    // any other.
    findBuiltin(line.name)->call(&program, int(argv.size()), argv.data());
  }
}

// The scene is laid out for 640 by 360, which is the tool's default frame size.
const char* defaultScript() {
  return R"(# A high-quality frame (gfx_hq takes effect from the next frame): the left column
# draws through the kit (aa argument 0), the right one through the anti-aliased rasteriser.
set gfx_hq 1
gfx_set 0.12 0.13 0.15
gfx_rect 0 0 640 360
gfx_gradrect 0 300 640 60 0.1 0.1 0.3 1 0.001 0 0.002 0 0 0.005 0 0
gfx_set 0.9 0.5 0.2
gfx_rect 20 20 120 60
gfx_rect 160 20 120 60 0
gfx_hq_rrect 360 20 120 60 12
gfx_set 0.3 0.8 0.4
gfx_line 20 100 280 140 0
gfx_line 360 100 620 140
gfx_line 20 150 620 150
gfx_hq_line 360 165 620 175 4
gfx_circle 80 210 40 0 0
gfx_circle 200 210 40 1 0
gfx_circle 420 210 40
gfx_circle 540 210 40 1
gfx_set 0.5 0.6 1
gfx_arc 80 210 30 -1.5 1.5 0
gfx_arc 420 210 30 -1.5 1.5
gfx_hq_arc 540 210 30 -2.4 2.4 6 1
gfx_roundrect 20 260 260 30 10 0
gfx_roundrect 360 260 260 30 10
gfx_triangle 300 40 330 100 270 100
gfx_set 1 1 1 0.5 1
gfx_rect 120 180 60 60
gfx_set 1 0.2 0.2 0.6
gfx_hq_disc 500 60 18
mem 1000 500 520 540 560 580 600 620
mem 2000 330 300 320 290 310 280 300
gfx_set 0.2 0.9 1 0.5
gfx_hq_area 1000 2000 7 340 4
)";
}

}  // namespace gfxshot
