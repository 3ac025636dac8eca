// Audio-file built-ins: file_open, file_close, file_riff, and the reads of file_avail,
// file_var and file_mem on handles above 0 (handle 0, the serialization stream, is core.h's).
// Each takes the program and the address of each argument variable.
//
// Threads: a program's handle table and each file are guarded by spin locks, so @gfx and the
// audio sections may both use files; a read takes them for one value (file_mem for its whole
// run), and file_riff's resampling holds its file's lock until it is done. file_open reads
// and decodes the whole file within the call, so it belongs in @init, @serialize or @gfx.
#pragma once

#include <cstdint>

namespace jsfx {

class Program;

// The UTF-8 path of a string handle (up to its first NUL): the new handle (1 and up), or -1.
double file_open(Program* p, double* path);
// 0 when the handle was open and is now free, else -1.
double file_close(Program* p, double* handle);
// Writes the file's channel count and sample rate (0 and 0 for a bad handle); first resamples
// it to trunc(*rate) Hz when *channels holds 'rqsr' and *rate is above 0. Returns channels.
double* file_riff(Program* p, double* handle, double* channels, double* rate);

// The next value of an open file into *value and 1, or 0 at the end or for a bad handle.
int readAudioValue(Program* p, int32_t handle, double* value);
// Values left to read, at most 2147483647; 0 for a bad handle.
double audioFileAvail(Program* p, int32_t handle);
// Up to count values into memory from offset on (past the array: the dummy variable); the
// number read.
double audioFileMem(Program* p, int32_t handle, int64_t offset, int64_t count);

}  // namespace jsfx
