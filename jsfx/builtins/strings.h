#pragma once
// String built-ins of the JSFX language: length, copy, append, substring, byte access,
// comparison, formatting (sprintf, printf) and wildcard matching (match, matchi).
//
// Each takes the program and the address of each argument variable (the variadic ones: the
// argument count and an array of such addresses) and returns a double; "dest" results are the
// first argument's value, returned unchanged. Handles are resolved through
// Program::readString / Program::writableString. Every built-in holds jsfx::StringAccess for
// its whole duration, so they may be called from @gfx and from the audio sections at once; do
// not call them while already holding a StringAccess on the same program.

namespace jsfx {

class Program;

// Strings grow through strcat, strncat and str_setchar only while they are at most this long;
// str_setlen clamps to it.
constexpr int kStringGrowthLimit = 16384;

double strlen(Program* p, double* str);
double strcpy(Program* p, double* dest, double* src);
double strcat(Program* p, double* dest, double* src);
double strncpy(Program* p, double* dest, double* src, double* maxlen);  // maxlen may be null
double strncat(Program* p, double* dest, double* src, double* maxlen);  // maxlen may be null
double strcpy_substr(Program* p, int argc, double** argv);  // dest, src, offset [, maxlen]
double str_getchar(Program* p, int argc, double** argv);    // str, pos
double str_setchar(Program* p, int argc, double** argv);    // str, pos, value [, type]
double str_setlen(Program* p, double* str, double* len);
double strcmp(Program* p, double* a, double* b);
double stricmp(Program* p, double* a, double* b);
double sprintf(Program* p, int argc, double** argv);  // dest, format, values...
double printf(Program* p, int argc, double** argv);   // format, values...
double match(Program* p, int argc, double** argv);    // pattern, string (rest ignored)
double matchi(Program* p, int argc, double** argv);   // as match, ASCII case ignored

}  // namespace jsfx
