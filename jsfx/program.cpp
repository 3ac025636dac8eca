// jsfx::Program: construction, variable tables, string handles and the MIDI lists.

#include "jsfx/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "jsfx/gmem.h"
#include "sys/clock.h"
#include "sys/memory.h"

namespace jsfx {

// The clock a program has unless something replaces it: seconds from the system's monotonic clock.
double defaultClock() { return sys::monotonicSeconds(); }

// Member pointers in the order the macro lists spl0 to spl63; sampleVariable(i) reads entry i, and
// entry n - 1 of the slider table names slidern.
const Program::DoubleMember Program::kSampleMembers[kSampleCount] = {
#define JSFX_SPL_MEMBER(i) &Program::spl##i,
    JSFX_SAMPLE_VARIABLES(JSFX_SPL_MEMBER)
#undef JSFX_SPL_MEMBER
};

const Program::DoubleMember Program::kSliderMembers[kSliderCount] = {
#define JSFX_SLIDER_MEMBER(n) &Program::slider##n,
    JSFX_SLIDER_VARIABLES(JSFX_SLIDER_MEMBER)
#undef JSFX_SLIDER_MEMBER
};

// Each name is the stringized macro token, so findVariable matches a variable by the same spelling
// it has as a member.
const Program::BuiltinVariable Program::BuiltinVariableTable[40] = {
#define JSFX_NAMED_ENTRY(name, value) {#name, &Program::name},
    JSFX_NAMED_VARIABLES(JSFX_NAMED_ENTRY)
#undef JSFX_NAMED_ENTRY
};

Program::Program(const StringLiteral* literalTable, int32_t literalCount,
                 const char* const* names, int32_t namedStringCount, int32_t temporaryCount,
                 uint32_t requestedRamSize)
    : clock(defaultClock) {
  // The atomic arrays have no initializer in the class, so every word is zeroed here.
  for (auto& w : automateMask) w.store(0);
  for (auto& w : changeMask) w.store(0);
  // These reservations set the capacity that setMidiInput and midisend never exceed, which keeps
  // the audio thread from allocating.
  midiInput.reserve(kMidiCapacity);
  midiOutput.reserve(kMidiCapacity);

  // Zero and sizes above kMaxRamSize fall back to the default: a request of 0 gives 8,388,608
  // doubles (64 MiB).
  ramSize = (requestedRamSize >= 1 && requestedRamSize <= kMaxRamSize) ? requestedRamSize
                                                                      : kDefaultRamSize;
  ram = static_cast<double*>(sys::reserveZeroed(size_t(ramSize) * sizeof(double)));
  // A constructed program therefore always has ram for ramSize doubles.
  if (ram == nullptr) throw std::bad_alloc();

  literals.reserve(literalCount > 0 ? size_t(literalCount) : 0);
  for (int32_t k = 0; k < literalCount; ++k)
    literals.emplace_back(literalTable[k].text, size_t(literalTable[k].length));
  // 1024 null pointers: a slot's string is made on its first write, and until then reads give the
  // shared empty string.
  slotStrings.resize(kSlotCount);
  // namedStringNames[k] and namedStrings[k] stay parallel; both are indexed by the handle minus
  // kNamedBase.
  for (int32_t k = 0; k < namedStringCount; ++k) {
    namedStringNames.emplace_back(names[k]);
    namedStrings.emplace_back();
  }
  temporaries.resize(temporaryCount > 0 ? size_t(temporaryCount) : 0);
}

Program::~Program() {
  // The gmem hold goes first, which may write the block's file, and then the memory array is
  // freed.
  releaseGmem(this);
  sys::releaseReserved(ram, size_t(ramSize) * sizeof(double));
}

// Reads a number the way "%d" in a formatted scan does: optional sign, leading zeros,
// trailing text ignored. False when no digit follows.
static bool scanNumber(const char* text, long* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // end stays at text when no digit was read, as for "spl" alone or "sliderx".
  if (end == text) return false;
  *value = v;
  return true;
}

// Looks in the built-in table first, then for spl<n> with n in 0..63 and slider<n> with n in
// 1..256; "slider0" and "spl64" give null.
double* Program::findVariable(const char* name) {
  if (name == nullptr) return nullptr;
  for (const BuiltinVariable& v : BuiltinVariableTable)
    if (std::strcmp(v.name, name) == 0) return &(this->*v.member);
  long n = 0;
  if (std::strncmp(name, "spl", 3) == 0 && scanNumber(name + 3, &n) && n >= 0 &&
      n < kSampleCount)
    return &sampleVariable(int(n));
  if (std::strncmp(name, "slider", 6) == 0 && scanNumber(name + 6, &n) && n >= 1 &&
      n <= kSliderCount)
    return &sliderVariable(int(n));
  return nullptr;
}

namespace {
// Shared by every slot that holds no string, so reading a slot never allocates.
const std::string kEmptyString;

// Decodes a handle into the index of the table it names; see readString for the order.
enum class Table { None, Slot, Temporary, Named, Literal };
struct Resolved {
  Table table;
  size_t index;
};

// Handle 90001.4 becomes 90001 after the +0.5 and names named string 1 when there are at least
// two; -0.4 rounds to 0 and names slot 0. Literals resolve only when writable is false, so they
// can be read but never written.
Resolved resolveHandle(double handle, size_t temporaries, size_t named, size_t literals,
                       bool writable) {
  const int64_t h = toStringHandle(handle);
  if (h == INT32_MIN) return {Table::None, 0};  // at or below the lower limit
  if (h >= 0 && h < Program::kSlotCount) return {Table::Slot, size_t(h)};
  if (h >= Program::kTemporaryBase && size_t(h - Program::kTemporaryBase) < temporaries)
    return {Table::Temporary, size_t(h - Program::kTemporaryBase)};
  if (h >= Program::kNamedBase && size_t(h - Program::kNamedBase) < named)
    return {Table::Named, size_t(h - Program::kNamedBase)};
  if (!writable && h >= Program::kLiteralBase && size_t(h - Program::kLiteralBase) < literals)
    return {Table::Literal, size_t(h - Program::kLiteralBase)};
  return {Table::None, 0};
}
}  // namespace

const std::string* Program::readString(double handle) const {
  const Resolved r =
      resolveHandle(handle, temporaries.size(), namedStrings.size(), literals.size(), false);
  switch (r.table) {
    case Table::Slot: return slotStrings[r.index] ? slotStrings[r.index].get() : &kEmptyString;
    case Table::Temporary: return &temporaries[r.index];
    case Table::Named: return &namedStrings[r.index];
    case Table::Literal: return &literals[r.index];
    case Table::None: break;
  }
  return nullptr;
}

std::string* Program::writableString(double handle) {
  const Resolved r =
      resolveHandle(handle, temporaries.size(), namedStrings.size(), literals.size(), true);
  switch (r.table) {
    case Table::Slot:
      if (!slotStrings[r.index]) slotStrings[r.index] = std::make_unique<std::string>();
      return slotStrings[r.index].get();
    case Table::Temporary: return &temporaries[r.index];
    case Table::Named: return &namedStrings[r.index];
    case Table::Literal:
    case Table::None: break;
  }
  return nullptr;
}

// Takes the 64 spl addresses once per call. Inputs from inUsed to inputs - 1 get the offset alone,
// and spl variables at or past inputs keep their values. run.inputs and run.outUsed must not
// exceed kSampleCount, the size of spl.
void Program::runSamples(const SampleRun& run) {
  double* spl[kSampleCount];
  for (int j = 0; j < kSampleCount; ++j) spl[j] = &sampleVariable(j);
  for (int32_t i = 0; i < run.frames; ++i) {
    for (int32_t j = 0; j < run.inUsed; ++j) *spl[j] = run.in[j][i] + run.offset;
    for (int32_t j = run.inUsed; j < run.inputs; ++j) *spl[j] = run.offset;
    onSample();
    for (int32_t j = 0; j < run.outUsed; ++j) run.out[j][i] = *spl[j];
  }
}

std::string* Program::existingWritableString(double handle, bool* emptySlot) {
  *emptySlot = false;
  const Resolved r =
      resolveHandle(handle, temporaries.size(), namedStrings.size(), literals.size(), true);
  // The empty-slot case is caught before writableString, which would allocate the string.
  if (r.table == Table::Slot && !slotStrings[r.index]) {
    *emptySlot = true;
    return nullptr;
  }
  // Literal handles resolve to None here because writable is true, so they give null with
  // *emptySlot false.
  return r.table == Table::None ? nullptr : writableString(handle);
}

std::string* Program::adoptSlotString(double handle, std::unique_ptr<std::string>& text) {
  const Resolved r =
      resolveHandle(handle, temporaries.size(), namedStrings.size(), literals.size(), true);
  // On failure the caller keeps text; on success it is moved out and the caller's pointer becomes
  // null.
  if (r.table != Table::Slot || slotStrings[r.index] || !text) return nullptr;
  slotStrings[r.index] = std::move(text);
  return slotStrings[r.index].get();
}

int32_t Program::sliderNumberOf(const Program* base, const double* address) {
  for (int n = 1; n <= kSliderCount; ++n)
    if (&(base->*kSliderMembers[n - 1]) == address) return n;
  return 0;
}

void Program::setMidiInput(const MidiEvent* events, size_t count, int32_t length) {
  // The lists keep the capacity reserved at construction; a chunk with more events than that
  // keeps the first kMidiCapacity so that the audio thread never allocates.
  if (count > midiInput.capacity()) count = midiInput.capacity();
  midiInput.assign(events, events + count);
  // Stable insertion sort in place: host events arrive nearly sorted, and this allocates nothing.
  for (size_t i = 1; i < midiInput.size(); ++i) {
    const MidiEvent e = midiInput[i];
    size_t j = i;
    // The strict > keeps events of equal offset in arrival order: offsets 5, 2, 5 become 2, 5, 5,
    // with the two 5s in the order they came.
    while (j > 0 && midiInput[j - 1].offset > e.offset) {
      midiInput[j] = midiInput[j - 1];
      --j;
    }
    midiInput[j] = e;
  }
  midiOutput.clear();
  blockLength = length;
  midiReadIndex = 0;
}

// The 1e-4 bias lets a value just below a whole number, such as 63.99995, count as 64.
static int midiInteger(const double* v) { return toIntSaturated(*v + 1e-4); }

static int wantedBus(const Program* p) {
  // Negative and NaN buses become bus 0.
  const int bus = toIntSaturated(p->midi_bus + 1e-4);
  return bus > 0 ? bus : 0;
}

double midirecv(Program* p, int argc, double** argv) {
  if (argc != 3 && argc != 4) return 0.0;
  const int bus = wantedBus(p);
  while (p->midiReadIndex < p->midiInput.size()) {
    // The read index also moves past events on other buses, so those are consumed and never
    // returned by a later call.
    const MidiEvent& e = p->midiInput[p->midiReadIndex++];
    if (e.bus != bus) continue;
    *argv[0] = e.offset;
    *argv[1] = e.msg1;
    if (argc == 4) {
      *argv[2] = e.msg2;
      *argv[3] = e.msg3;
    } else {
      *argv[2] = e.msg2 + 256.0 * e.msg3;
    }
    return 1.0;
  }
  return 0.0;
}

double midisend(Program* p, int argc, double** argv) {
  if (argc != 3 && argc != 4) return 0.0;
  int offset = midiInteger(argv[0]);
  if (offset < 0) offset = 0;
  // When the chunk length is known, the offset is pulled into 0..length-1: 600 in a 512-frame
  // chunk becomes 511.
  if (p->blockLength > 0 && offset > p->blockLength - 1) offset = p->blockLength - 1;
  MidiEvent e{};
  e.offset = offset;
  e.msg1 = uint8_t(midiInteger(argv[1]) & 0xFF);
  if (argc == 4) {
    e.msg2 = uint8_t(midiInteger(argv[2]) & 0xFF);
    e.msg3 = uint8_t(midiInteger(argv[3]) & 0xFF);
  } else {
    // The three-argument form splits a 16-bit value: 320 gives msg2 64 and msg3 1.
    const int v = midiInteger(argv[2]) & 0xFFFF;
    e.msg2 = uint8_t(v & 0xFF);
    e.msg3 = uint8_t(v >> 8);
  }
  e.bus = uint8_t(wantedBus(p) & 0xFF);
  // The output list was reserved at construction; beyond that capacity events are dropped
  // rather than allocate on the audio thread.
  if (p->midiOutput.size() < p->midiOutput.capacity()) p->midiOutput.push_back(e);
  // Returns the masked status byte, even when the event was dropped for lack of room.
  return e.msg1;
}

}  // namespace jsfx
