// EffectInstance: init decisions, transport, serialized state and the block runner.

#include "jsfx/effect_instance.h"
#include "jsfx/shared_value.h"

#include <algorithm>
#include <cstring>

#include "jsfx/gmem.h"

namespace jsfx {

// Slider variables get their descriptor defaults before anything runs. The transport starts as
// playing at tempo 120 with denominator 4 until the first setTransport replaces it.
EffectInstance::EffectInstance(std::unique_ptr<Program> p, const EffectDescriptor* d)
    : program(std::move(p)), descriptor(d) {
  resetSliders();
  attachGmem(program.get(), descriptor->gmemName);
  program->play_state = 1;
  program->tempo = 120;
  program->ts_num = 0;
  program->ts_denom = 4;
}

void EffectInstance::init(bool force) {
  Program& p = *program;
  const bool skip = p.ext_noinit != 0.0 && !force;  // NaN counts as not 0
  p.samplesblock = blockSize;
  p.srate = srate;
  // There are three paths. The first init clears the four pdc variables, and does so even when
  // skip holds. With keepVariables set, a later init runs @init over the variables as they are;
  // otherwise the variables are reset first. When skip holds, @init never runs, yet reinitPending
  // is still cleared and @slider is marked: after a rate change with ext_noinit = 1, the variables
  // stay untouched but @slider runs before the next chunk.
  if (firstInit) {
    p.pdc_delay = p.pdc_bot_ch = p.pdc_top_ch = p.pdc_midi = 0.0;
    firstInit = 0;
    if (!skip) p.onInit();
  } else if (descriptor->keepVariables != 0) {
    if (!skip) p.onInit();
  } else if (!skip) {
    p.resetVariables();
    p.onInit();
  }
  reinitPending = 0;
  sliderPending = 1;
}

// This only records the values. The init that runBlock starts with reads them, so @init sees the
// new srate and samplesblock.
void EffectInstance::setRate(double rate, int32_t size) {
  srate = rate;
  blockSize = size;
  reinitPending = 1;
}

void EffectInstance::setSlider(int32_t number, double value, bool markPending) {
  // The controller reads slider values on the user-interface thread while this runs.
  double& v = program->sliderVariable(number);
  if (loadShared(v) == value) return;  // NaN on either side compares unequal and is stored
  storeShared(v, value);
  if (markPending) sliderPending = 1;  // an unmarked change never clears an earlier mark
}

// Entries numbered outside 1..Program::kSliderCount are skipped, and when two entries share a
// number the later default wins. No @slider run is marked.
void EffectInstance::resetSliders() {
  for (int32_t i = 0; i < descriptor->sliderCount; ++i) {
    const SliderInfo& s = descriptor->sliders[i];
    if (s.number >= 1 && s.number <= Program::kSliderCount)
      storeShared(program->sliderVariable(s.number), s.defaultValue);
  }
}

void EffectInstance::runPendingSlider() {
  if (!sliderPending) return;
  program->onSlider();
  sliderPending = 0;
}

void EffectInstance::setTransport(double tempo, bool playing, double playPosition,
                                  double beatPosition, int32_t tsNum, int32_t tsDenom) {
  Program& p = *program;
  // A play_state of 1 or 5 counts as playing. A change from any other state to playing asks for
  // @init before the next chunk, and only then are the new values stored.
  const bool wasPlaying = p.play_state == 1.0 || p.play_state == 5.0;
  if (!wasPlaying && playing) restartAtNextChunk();
  p.beat_position = beatPosition;
  p.tempo = tempo;
  p.play_state = playing ? 1.0 : 0.0;
  p.play_position = playPosition;
  p.ts_num = tsNum;
  p.ts_denom = tsDenom;
}

void EffectInstance::restartAtNextChunk() {
  // ext_noinit must be exactly 0. NaN or any other value leaves reinitPending as it was.
  if (program->ext_noinit == 0.0) reinitPending = 1;
}

std::string EffectInstance::saveSerializedState() {
  std::string bytes;
  SerializeStream& s = program->serializeStream;
  s.writing = 1;
  s.data = &bytes;
  s.position = 0;
  program->onSerialize();
  // Detaching the stream makes a transfer outside @serialize find data null and return false.
  s.data = nullptr;
  return bytes;
}

void EffectInstance::loadSerializedState(const std::string& bytes) {
  std::string copy = bytes;
  SerializeStream& s = program->serializeStream;
  s.writing = 0;
  s.data = &copy;
  s.position = 0;
  program->onSerialize();
  s.data = nullptr;
  // This runs @slider with the loaded values before the next chunk.
  sliderPending = 1;
}

void EffectInstance::runBlock(const double* const* in, int32_t numIn, double* const* out,
                              int32_t numOut, int32_t numSamples,
                              const std::vector<MidiEvent>* midiIn,
                              std::vector<MidiEvent>* midiOut) {
  // A pending init, from a first chunk, a new rate or a playback start, runs before the rest of
  // the chunk.
  if (reinitPending) init(false);
  Program& p = *program;
  // An ext_nodenorm above 0.5 passes 0 instead of 1e-16 to runSamples; NaN compares false and
  // keeps 1e-16.
  const double d = p.ext_nodenorm > 0.5 ? 0.0 : 1e-16;
  const int32_t numInputs = std::min(descriptor->numInputs, int32_t(Program::kSampleCount));
  const int32_t numOutputs = std::min(descriptor->numOutputs, int32_t(Program::kSampleCount));
  // The host's count is clamped to 0..numInputs. A 2-input descriptor given 6 host inputs uses 2,
  // and a negative count gives 0.
  const int32_t inUsed = std::max(0, std::min(numIn, numInputs));
  const int32_t outUsed = std::max(0, std::min(numOut, numOutputs));
  p.samplesblock = numSamples;
  p.num_ch = inUsed;
  // @slider runs before @block, so this chunk already sees a change marked since the last one.
  runPendingSlider();
  if (midiIn)
    p.setMidiInput(midiIn->data(), midiIn->size(), numSamples);
  else
    p.setMidiInput(nullptr, 0, numSamples);
  p.onBlock();

  p.runSamples(Program::SampleRun{in, inUsed, numInputs, out, outUsed, numSamples, d});

  // Host outputs beyond those the program fills carry the matching input unchanged, and any beyond
  // the inputs are zeroed. With numIn 4, numOut 6 and outUsed 2, channels 2 and 3 copy their input
  // and 4 and 5 become zero. memmove allows overlap, and the pointer test skips in-place channels.
  const int32_t passEnd = std::min(numOut, numIn);
  for (int32_t j = outUsed; j < passEnd; ++j)
    if (out[j] != in[j]) std::memmove(out[j], in[j], size_t(std::max(numSamples, 0)) * sizeof(double));
  for (int32_t j = std::max(outUsed, passEnd); j < numOut; ++j)
    std::fill(out[j], out[j] + std::max(numSamples, 0), 0.0);

  // The caller reserves Program::kMidiCapacity events, so this copy does not allocate.
  if (midiOut) midiOut->assign(p.midiOutput.begin(), p.midiOutput.end());
}

// Values travel as the four bytes of a float, so a double loses precision: 0.1 comes back as
// 0.100000001490116. With no data attached, the result is false and the value is untouched.
bool SerializeStream::transfer(double* value) {
  if (data == nullptr) return false;
  if (writing) {
    const float f = static_cast<float>(*value);
    char bytes[4];
    std::memcpy(bytes, &f, 4);
    data->append(bytes, 4);
    return true;
  }
  if (remaining() < 4) {
    // Moving position to the end makes every later read fail as well.
    position = data->size();
    *value = 0.0;
    return false;
  }
  float f;
  std::memcpy(&f, data->data() + position, 4);
  position += 4;
  *value = f;
  return true;
}

size_t SerializeStream::remaining() const {
  // The result is 0 rather than an underflowed difference once position has passed the end.
  if (data == nullptr || position >= data->size()) return 0;
  return data->size() - position;
}

}  // namespace jsfx
