// The recording program of the processor tests.

#include "probe_program.h"

namespace testing_vst {

static const jsfx::SliderInfo kProbeSliders[] = {
    {1, "", 0, 0, 100, 0, "", nullptr, "Level", 0},
    {2, "", 0, 0, 1, 1, "", "Off\tOn", "Switch", 0},
};

const jsfx::EffectDescriptor kProbeDescriptor = {
    "Probe", 4, 2, 0, 0, 30, kProbeSliders, 2, 1, "ProbeTest", 0x1000, 1, 1};

// Static knobs read at @init, so a test sets them before the processor runs @init.
double ProbeProgram::latency = 0.0;
double ProbeProgram::tail = 0.0;
bool ProbeProgram::strayMidi = false;

ProbeProgram::ProbeProgram() : Program(nullptr, 0, nullptr, 0, 0, 0x1000) {}

// Copied at every @init, so a later change to latency or tail only shows after the next @init.
void ProbeProgram::onInit() {
  ++inits;
  pdc_delay = latency;
  ext_tail_size = tail;
}

void ProbeProgram::onBlock() {
  // Past kMaxChunks chunks are no longer recorded, so the array never overflows.
  if (chunkCount < kMaxChunks) chunks[chunkCount++] = Chunk{samplesblock, slider1, slider2};
  double offset = 0, msg1 = 0, msg2 = 0, msg3 = 0;
  double* args[4] = {&offset, &msg1, &msg2, &msg3};
  while (jsfx::midirecv(this, 4, args) != 0.0) jsfx::midisend(this, 4, args);
  // Both stray events go in only if both fit, so push_back never has to grow the list.
  if (strayMidi && midiOutput.size() + 2 <= midiOutput.capacity()) {
    midiOutput.push_back(jsfx::MidiEvent{100000, 0xB0, 1, 2, 0});
    midiOutput.push_back(jsfx::MidiEvent{-7, 0xB0, 3, 4, 0});
  }
}

void ProbeProgram::onSample() {
  // Inverting the signal lets a test tell processed output from the dry input.
  spl0 = -spl0;
  spl1 = -spl1;
}

}  // namespace testing_vst
