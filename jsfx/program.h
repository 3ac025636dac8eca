#pragma once
// jsfx::Program: the base class of every translated JSFX effect. It holds the built-in
// variables as plain doubles at fixed places, the memory array, the string tables, the
// serialization stream, the slider masks, the MIDI lists and the links to gmem and gfx.
//
// Threads: the audio thread runs @init/@slider/@block/@sample, the user-interface thread runs
// @gfx on the same object without a lock. Doubles are shared whole; the masks and the state
// flag are atomics; the string tables are guarded by stringLock (see StringAccess).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jsfx/builtin_variables.h"
#include "jsfx/descriptor.h"
#include "jsfx/numbers.h"
#include "jsfx/serialize_stream.h"
#include "jsfx/spin_lock.h"

namespace jsfx {

class GfxContext;
class AudioFile;
class GMem;

double defaultClock();

class Program {
 public:
  static constexpr uint32_t kMaxRamSize = 0x2000000;      // doubles
  static constexpr uint32_t kDefaultRamSize = 0x800000;   // doubles, 64 MiB
  static constexpr int kSlotCount = 1024;
  static constexpr int kLiteralBase = 10000;
  static constexpr int kNamedBase = 90000;
  static constexpr int kTemporaryBase = 190000;
  static constexpr int kSampleCount = 64;
  static constexpr int kSliderCount = 256;

  Program(const StringLiteral* literals, int32_t literalCount, const char* const* namedStringNames,
          int32_t namedStringCount, int32_t temporaryCount, uint32_t ramSize);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Virtual operations in slot order.
  virtual ~Program();
  virtual void onInit() = 0;
  virtual void onSlider() = 0;
  virtual void onBlock() = 0;
  virtual void onSample() = 0;
  virtual void onGfx() = 0;
  virtual void onSerialize() = 0;
  virtual void resetVariables() = 0;
  virtual double* findVariable(const char* name);
  virtual void enumerateVariables(void (*callback)(const char* name, double* address, void* user),
                                  void* user) = 0;

  // The frames of one chunk as the instance hands them to @sample.
  struct SampleRun {
    const double* const* in;  // inUsed channel arrays of `frames` samples
    int32_t inUsed;
    int32_t inputs;           // the effect's inputs: spl inUsed .. inputs - 1 hold the offset alone
    double* const* out;       // outUsed channel arrays
    int32_t outUsed;
    int32_t frames;
    double offset;            // added to every input sample (the denormal guard of JSFX)
  };
  // Runs @sample once per frame: spl0 .. take the frame's inputs plus the offset before it,
  // and spl0 .. go to the outputs after it. A program may run the frames in a loop of its own
  // that keeps exactly these rules.
  virtual void runSamples(const SampleRun& run);
  // Work that reading a state (@serialize) leaves for later because it touches files: run on
  // the thread that read the state once the instance lock is let go, so the audio thread never
  // waits for it (EffectInstance::finishStateRead). Nothing by default.
  virtual void afterStateRead() {}
  // Work on files that could not be done when it was asked for (another process held a
  // folder): the shell calls this on the user-interface thread at every tick of its timer,
  // outside the instance lock, so the work is done once it can be. Nothing by default.
  virtual void deferredWork() {}

  // ---- members, in declaration order ----
  int32_t cursorId = 0;

#define JSFX_DECLARE_SPL(i) double spl##i = 0.0;
  JSFX_SAMPLE_VARIABLES(JSFX_DECLARE_SPL)
#undef JSFX_DECLARE_SPL
#define JSFX_DECLARE_SLIDER(n) double slider##n = 0.0;
  JSFX_SLIDER_VARIABLES(JSFX_DECLARE_SLIDER)
#undef JSFX_DECLARE_SLIDER
#define JSFX_DECLARE_NAMED(name, value) double name = value;
  JSFX_NAMED_VARIABLES(JSFX_DECLARE_NAMED)
#undef JSFX_DECLARE_NAMED

  SerializeStream serializeStream;
  GfxContext* gfxContext = nullptr;
  std::function<double()> clock;
  std::atomic<uint64_t> automateMask[4];
  std::atomic<uint64_t> changeMask[4];
  std::atomic<uint8_t> stateDirty{0};
  std::vector<std::shared_ptr<AudioFile>> fileHandles;
  // Guards fileHandles between @gfx and the audio sections (jsfx/builtins/files.cpp).
  mutable SpinLock fileLock;
  const EmbeddedFile* embeddedFiles = nullptr;
  int32_t embeddedFileCount = 0;
  std::vector<MidiEvent> midiInput;
  std::vector<MidiEvent> midiOutput;
  size_t midiReadIndex = 0;
  int32_t blockLength = 0;
  double* ram = nullptr;
  uint32_t ramSize = 0;
  double dummy = 0.0;
  std::shared_ptr<GMem> gmem;
  std::string gmemName;
  std::vector<std::string> literals;
  std::vector<std::unique_ptr<std::string>> slotStrings;
  std::vector<std::string> namedStrings;
  std::vector<std::string> temporaries;
  std::vector<std::string> namedStringNames;
  // Guards the four string tables between @gfx and the audio sections: take it (through
  // StringAccess) for as long as a string pointer from readString/writableString is used.
  mutable SpinLock stringLock;

  // ---- access ----
  // Memory reference of translated code; out of range lands on the dummy variable.
  double& memRef(double index) {
    const uint32_t i = toMemoryIndex(index);
    return i < ramSize ? ram[i] : dummy;
  }
  double& sampleVariable(int index) { return this->*kSampleMembers[index]; }  // 0..63
  double& sliderVariable(int number) { return this->*kSliderMembers[number - 1]; }  // 1..256

  // String handles (call with stringLock held): null is "no string". writableString makes
  // a slot's string on its first write; code that must not allocate under the lock uses
  // jsfx/string_edit.h, which goes through the two below instead.
  const std::string* readString(double handle) const;
  std::string* writableString(double handle);
  // As writableString, but a slot that holds no string yet gives null and sets *emptySlot.
  std::string* existingWritableString(double handle, bool* emptySlot);
  // Puts text into the empty slot that handle names and returns it (null, text kept, when
  // handle names no empty slot).
  std::string* adoptSlotString(double handle, std::unique_ptr<std::string>& text);

  // The embedded file named by value: an entry's number, else a string handle whose text
  // ends in an entry's base name (after its last '/' or backslash); null for none.
  const EmbeddedFile* findEmbeddedFile(double value) const;

  // The slider number 1..256 whose variable lies at address, 0 if none.
  static int32_t sliderNumberOf(const Program* base, const double* address);

  // Replaces the MIDI input with a stably sorted copy of events, empties the output, sets the
  // chunk length and rewinds the reader. Never allocates once the lists hold kMidiCapacity.
  void setMidiInput(const MidiEvent* events, size_t count, int32_t blockLength);
  void setMidiInput(const std::vector<MidiEvent>& events, int32_t length) {
    setMidiInput(events.data(), events.size(), length);
  }
  static constexpr size_t kMidiCapacity = 4096;

  void flushGmem();
  // Sets every element of the memory array to 0.
  void clearMemory();

  using DoubleMember = double Program::*;
  static const DoubleMember kSampleMembers[kSampleCount];
  static const DoubleMember kSliderMembers[kSliderCount];
  struct BuiltinVariable {
    const char* name;
    DoubleMember member;
  };
  static const BuiltinVariable BuiltinVariableTable[40];
};

// Holds a program's string lock for a scope: every built-in that touches strings uses one.
class StringAccess {
 public:
  explicit StringAccess(const Program* program) : lock_(program->stringLock) { lock_.lock(); }
  ~StringAccess() { lock_.unlock(); }
  StringAccess(const StringAccess&) = delete;
  StringAccess& operator=(const StringAccess&) = delete;

 private:
  SpinLock& lock_;
};

// MIDI built-ins (3 or 4 arguments; anything else does nothing and returns 0).
double midirecv(Program* program, int argc, double** argv);
double midisend(Program* program, int argc, double** argv);

}  // namespace jsfx
