#pragma once
// EffectInstance: the one object through which the plug-in shell drives a translated program.
// It owns the program, keeps the sample rate and block size, decides when @init and @slider
// run, runs chunks of audio and saves and loads the serialized state.
//
// No lock of its own: the audio thread calls runBlock, setSlider and setTransport while the
// shell holds the instance lock; the user-interface thread calls the rest under the same lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jsfx/descriptor.h"
#include "jsfx/program.h"

namespace jsfx {

class EffectInstance {
 public:
  EffectInstance(std::unique_ptr<Program> program, const EffectDescriptor* descriptor);

  void init(bool force);
  void setRate(double srate, int32_t blockSize);
  // Stores the value unless the slider already holds exactly it (NaN always differs). A stored
  // change sets sliderPending when markPending is true and leaves it as it was otherwise.
  void setSlider(int32_t number, double value, bool markPending);
  void resetSliders();
  // Runs @slider now when it is pending (after an init or a state load), so that what the
  // program derives from its sliders, such as its latency, is known before the next chunk.
  void runPendingSlider();
  void setTransport(double tempo, bool playing, double playPosition, double beatPosition,
                    int32_t tsNum, int32_t tsDenom);
  // Starts the program afresh as a playback start does: @init runs before the next chunk,
  // unless the program set ext_noinit.
  void restartAtNextChunk();
  std::string saveSerializedState();
  // Runs @serialize over the bytes. Call finishStateRead once the instance lock is let go.
  void loadSerializedState(const std::string& bytes);
  // The work a state read left for later (file work, Program::afterStateRead); outside the
  // instance lock, on the thread that read the state.
  void finishStateRead() { program->afterStateRead(); }
  // File work the program left for later (Program::deferredWork); outside the instance lock.
  void runDeferredWork() { program->deferredWork(); }
  // Runs one chunk: each pointer addresses numSamples doubles. Never allocates.
  void runBlock(const double* const* in, int32_t numIn, double* const* out, int32_t numOut,
                int32_t numSamples, const std::vector<MidiEvent>* midiIn,
                std::vector<MidiEvent>* midiOut);

  std::unique_ptr<Program> program;
  const EffectDescriptor* descriptor;
  double srate = 48000.0;
  int32_t blockSize = 512;
  uint8_t firstInit = 1;
  uint8_t reinitPending = 1;
  uint8_t sliderPending = 0;
};

}  // namespace jsfx
