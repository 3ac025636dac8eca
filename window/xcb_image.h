#pragma once
// Sends rows of pixels to an xcb window: small updates as plain image requests, large ones
// through a shared-memory segment when the server offers MIT-SHM on this machine.

#include <xcb/xcb.h>
#include <xcb/shm.h>

#include <cstdint>
#include <vector>

#include "draw/bitmap.h"
#include "window/pixel_format.h"

namespace window {

class XcbImageUploader {
 public:
  // Updates of at least this many bytes go through shared memory.
  static constexpr size_t kSharedMemoryThreshold = 64 * 1024;

  // Pixels go out in format (which must pass canWrite), at the drawable's depth.
  XcbImageUploader(xcb_connection_t* connection, xcb_drawable_t drawable, uint8_t depth,
                   const PixelFormat& format, bool sharedMemory);
  ~XcbImageUploader();
  XcbImageUploader(const XcbImageUploader&) = delete;
  XcbImageUploader& operator=(const XcbImageUploader&) = delete;

  // Shows rows [firstRow, firstRow + rowCount) of the first width columns of pixels.
  void put(const draw::BitmapView& pixels, int width, int firstRow, int rowCount);
  bool usedSharedMemory() const { return sharedMemoryPuts_ > 0; }

 private:
  void putPlain(const draw::BitmapView& pixels, int width, int firstRow, int rowCount);
  bool putShared(const draw::BitmapView& pixels, int width, int firstRow, int rowCount);
  bool ensureSegment(size_t bytes);
  void releaseSegment();
  void waitForServer();

  xcb_connection_t* connection_;
  xcb_drawable_t drawable_;
  xcb_gcontext_t gc_;
  uint8_t depth_;
  PixelWriter writer_;
  bool sharedMemory_;
  std::vector<uint8_t> scratch_;
  // The shared segment; the server may still read it until the next round trip.
  xcb_shm_seg_t segment_ = 0;
  uint8_t* segmentBytes_ = nullptr;
  size_t segmentSize_ = 0;
  bool segmentBusy_ = false;
  int sharedMemoryPuts_ = 0;
};

// Whether the server offers MIT-SHM at all (it may still refuse a segment of a remote client).
bool serverHasSharedMemory(xcb_connection_t* connection);

}  // namespace window
