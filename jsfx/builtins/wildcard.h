#pragma once
// The wildcard matcher behind match and matchi, anchored at both ends of the text.
//
// Pattern bytes: "?" one byte; "*" any run (longest first); "+" a run of at least one byte
// (longest first); "*?" and "+?" the same runs tried shortest first, where the shortest-first
// form never lets the rest of the pattern start at the very end of the text; any other byte
// matches itself (ASCII letters folded when ignoreCase). The answer is the one a plain
// backtracking search in that order gives; it is computed with bounded work.

#include <cstddef>

namespace jsfx {

bool wildcardMatch(const char* pattern, const char* patternEnd, const char* text,
                   const char* textEnd, bool ignoreCase);

}  // namespace jsfx
