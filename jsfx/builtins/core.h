#pragma once
// Core built-ins: memory, sliders, time, numbers, and the file built-ins on handle 0 (the
// serialization stream). Each takes the program and the address of each argument variable.

#include <cstdint>

namespace jsfx {

class Program;

double* __memtop(Program* p, double* result);
double* memcpy(Program* p, double* dest, double* src, double* length);
double* memset(Program* p, double* dest, double* value, double* length);
double* freembuf(Program* p, double* top);
double* slider(Program* p, double* n);
double* spl(Program* p, double* n);
double slider_automate(Program* p, int argc, double** argv);
double sliderchange(Program* p, double* x);
double* time(Program* p, double* result);
double* time_precise(Program* p, double* result);
double pow(double x, double y);
double invsqrt(double x);
double rand(Program* p, double x);
double builtinZero0();
double builtinZero1();

// The process-wide MT19937 generator (seeded from 0x4141f00d on first use, thread-safe).
uint32_t mt19937Next();

// File built-ins: handle 0 is the serialization stream; handles above 0 are audio files
// (jsfx/builtins/files.h); handles below 0 give 0.
double file_avail(Program* p, double* handle);
double file_mem(Program* p, double* handle, double* offset, double* count);
double file_var(Program* p, double* handle, double* variable);

}  // namespace jsfx
