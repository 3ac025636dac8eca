#pragma once
// Reading and changing a program's strings without allocating while the string lock is held.
//
// The audio sections take the lock too (an effect's @init may set a string), so the
// user-interface side never keeps it across a call into the allocator, which can take
// arbitrarily long: every buffer is made or grown, and every old buffer freed, outside the
// lock, and the work under it only copies bytes into room that is already there. Call these
// without a StringAccess held on the program.

#include <cstddef>
#include <memory>
#include <string>

#include "jsfx/program.h"

namespace jsfx {

// Changes the string of handle under the lock. measure(current) runs under the lock (it may
// read any string of the program) and returns the size the string will have after edit;
// when the string lacks that capacity, a buffer of it is made outside the lock, the
// string's bytes move into it under the lock, and both run again. edit(string) must not make
// the string longer than measure said. False when handle names no writable string (nothing
// runs then). Allocation failure throws std::bad_alloc, with the lock released.
template <typename Measure, typename Edit>
bool editString(Program* program, double handle, Measure measure, Edit edit) {
  static const std::string kEmpty;
  std::unique_ptr<std::string> spare;  // made, and in the end freed, outside the lock
  for (;;) {
    size_t needed = 0;
    {
      StringAccess access(program);
      bool emptySlot = false;
      std::string* s = program->existingWritableString(handle, &emptySlot);
      if (!s && !emptySlot) return false;
      needed = measure(s ? *s : kEmpty);
      if (s && needed <= s->capacity()) {
        edit(*s);
        return true;
      }
      if (spare && needed <= spare->capacity()) {
        if (s) {
          spare->assign(*s);  // fits: the spare is larger than the string's whole capacity
          s->swap(*spare);
        } else {
          s = program->adoptSlotString(handle, spare);
        }
        edit(*s);
        return true;
      }
    }
    if (!spare) spare = std::make_unique<std::string>();
    spare->reserve(needed);
  }
}

// Replaces the string of handle with text. False when handle names no writable string.
inline bool storeString(Program* program, double handle, const char* text, size_t length) {
  return editString(
      program, handle, [length](const std::string&) { return length; },
      [text, length](std::string& s) { s.assign(text, length); });
}

// Copies the string of handle into *out. False (out unchanged) when handle names no string.
inline bool copyString(const Program* program, double handle, std::string* out) {
  for (;;) {
    size_t needed = 0;
    {
      StringAccess access(program);
      const std::string* s = program->readString(handle);
      if (!s) return false;
      if (s->size() <= out->capacity()) {
        out->assign(*s);
        return true;
      }
      needed = s->size();
    }
    out->reserve(needed);
  }
}

}  // namespace jsfx
