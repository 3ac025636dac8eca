// The audio-file built-ins and the program's handle table.

#include "jsfx/builtins/files.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "jsfx/audio_file.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"

namespace jsfx {

namespace {

constexpr int32_t kResampleCode = 0x72717372;  // 'rqsr'

using Guard = std::lock_guard<SpinLock>;

// file_close and file_riff take their handle with this bias.
int32_t handleOf(double value) { return toIntSaturated(value + 0.00001); }

// The open file of a handle; call with the table locked.
AudioFile* openFile(Program* p, int32_t handle) {
  if (handle <= 0 || size_t(handle) >= p->fileHandles.size()) return nullptr;
  return p->fileHandles[size_t(handle)].get();
}

}  // namespace

double file_open(Program* p, double* pathHandle) {
  std::string path;
  try {
    StringAccess access(p);
    const std::string* text = p->readString(*pathHandle);
    if (!text || text->empty()) return -1;
    path.assign(text->c_str());
  } catch (...) {  // out of memory
    return -1;
  }
  std::shared_ptr<AudioFile> file = loadWavFile(path);
  if (!file) return -1;
  try {
    Guard guard(p->fileLock);
    std::vector<std::shared_ptr<AudioFile>>& table = p->fileHandles;
    if (table.empty()) table.resize(1);  // handle 0 is the serialization stream
    for (size_t i = 1; i < table.size(); ++i) {
      if (!table[i]) {
        table[i] = std::move(file);
        return double(i);
      }
    }
    table.push_back(std::move(file));
    return double(table.size() - 1);
  } catch (...) {  // out of memory: the file is dropped outside the lock
    return -1;
  }
}

double file_close(Program* p, double* handle) {
  std::shared_ptr<AudioFile> closing;  // freed after the lock is given back
  {
    Guard guard(p->fileLock);
    const int32_t h = handleOf(*handle);
    if (!openFile(p, h)) return -1;
    closing = std::move(p->fileHandles[size_t(h)]);
  }
  return 0;
}

double* file_riff(Program* p, double* handle, double* channels, double* rate) {
  std::shared_ptr<AudioFile> file;
  {
    Guard guard(p->fileLock);
    const int32_t h = handleOf(*handle);
    if (openFile(p, h)) file = p->fileHandles[size_t(h)];
  }
  if (!file) {
    *channels = 0;
    *rate = 0;
    return channels;
  }
  if (toIntSaturated(*channels) == kResampleCode && *rate > 0) {
    // Only resamples change the samples, and one runs at a time: this one reads them without
    // access, so readers go on meanwhile, and takes access only to swap the result in.
    Guard one(file->resampling);
    const int32_t newRate = toIntSaturated(*rate);
    std::vector<double> converted;
    if (file->resampled(newRate, &converted)) {
      Guard guard(file->access);
      file->adopt(&converted, newRate);
    }
  }  // the old samples are freed here, outside access
  Guard guard(file->access);
  *channels = file->channels;
  *rate = file->sampleRate;
  return channels;
}

int readAudioValue(Program* p, int32_t handle, double* value) {
  Guard guard(p->fileLock);
  AudioFile* file = openFile(p, handle);
  if (!file) return 0;
  Guard fileGuard(file->access);
  if (file->position >= file->samples.size()) return 0;
  *value = file->samples[file->position++];
  return 1;
}

double audioFileAvail(Program* p, int32_t handle) {
  Guard guard(p->fileLock);
  const AudioFile* file = openFile(p, handle);
  if (!file) return 0;
  Guard fileGuard(file->access);
  const size_t left = file->samples.size() - std::min(file->position, file->samples.size());
  return double(std::min<size_t>(left, 2147483647));
}

double audioFileMem(Program* p, int32_t handle, int64_t offset, int64_t count) {
  if (offset < 0 || count <= 0) return 0;
  Guard guard(p->fileLock);
  AudioFile* file = openFile(p, handle);
  if (!file) return 0;
  Guard fileGuard(file->access);
  const size_t left = file->samples.size() - std::min(file->position, file->samples.size());
  const size_t n = std::min<uint64_t>(uint64_t(count), left);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t index = uint64_t(offset) + i;
    (index < p->ramSize ? p->ram[index] : p->dummy) = file->samples[file->position++];
  }
  return double(n);
}

}  // namespace jsfx
