// Pixel uploads to xcb windows, plain or through MIT-SHM.

#include "window/xcb_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

namespace window {

// MIT-SHM counts as usable only when the extension is present and its version query gets a reply.
bool serverHasSharedMemory(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shm_id);
  if (ext == nullptr || !ext->present) return false;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
  const bool ok = version != nullptr;
  free(version);
  return ok;
}

XcbImageUploader::XcbImageUploader(xcb_connection_t* connection, xcb_drawable_t drawable,
                                   uint8_t depth, const PixelFormat& format,
                                   bool sharedMemory)
    : connection_(connection),
      drawable_(drawable),
      gc_(xcb_generate_id(connection)),
      depth_(depth),
      writer_(format),
      sharedMemory_(sharedMemory) {
  // Graphics exposures off, so drawing through this GC produces no GraphicsExpose or NoExpose
  // events.
  const uint32_t noExposures = 0;
  xcb_create_gc(connection_, gc_, drawable_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

XcbImageUploader::~XcbImageUploader() {
  releaseSegment();
  xcb_free_gc(connection_, gc_);
}

void XcbImageUploader::put(const draw::BitmapView& pixels, int width, int firstRow,
                           int rowCount) {
  // Empty bitmaps and non-positive sizes upload nothing.
  if (pixels.empty() || width <= 0 || rowCount <= 0) return;
  const size_t bytes = writer_.format().rowBytes(width) * size_t(rowCount);
  // Shared memory is tried only for updates of at least kSharedMemoryThreshold bytes; when
  // putShared fails it has also turned sharedMemory_ off, and the same rows go the plain way.
  if (sharedMemory_ && bytes >= kSharedMemoryThreshold &&
      putShared(pixels, width, firstRow, rowCount))
    return;
  putPlain(pixels, width, firstRow, rowCount);
}

void XcbImageUploader::putPlain(const draw::BitmapView& pixels, int width, int firstRow,
                                int rowCount) {
  // One request carries at most the server's maximum length (in 4-byte units) with its header.
  const size_t maxBytes = size_t(xcb_get_maximum_request_length(connection_)) * 4;
  const size_t rowBytes = writer_.format().rowBytes(width);
  const size_t header = sizeof(xcb_put_image_request_t);
  // A single row that fits no request cannot be sent at all, so nothing is drawn.
  if (maxBytes <= header + rowBytes) return;
  // Rows that fit after the 24-byte header, capped at 1024. Example: 65535 units give 262140
  // bytes; with 4000-byte rows, (262140 - 24) / 4000 = 65 rows per request.
  const int rowsPerRequest = int(std::min<size_t>((maxBytes - header) / rowBytes, 1024));
  for (int y = firstRow; y < firstRow + rowCount; y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, firstRow + rowCount - y);
    // scratch_ is reused across chunks and calls, keeping the capacity of the largest chunk.
    scratch_.resize(rowBytes * size_t(rows));
    for (int r = 0; r < rows; ++r)
      writer_.write(pixels.row(y + r), width, scratch_.data() + rowBytes * size_t(r));
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_, uint16_t(width),
                  uint16_t(rows), 0, int16_t(y), 0, depth_, uint32_t(scratch_.size()),
                  scratch_.data());
  }
  xcb_flush(connection_);
}

bool XcbImageUploader::putShared(const draw::BitmapView& pixels, int width, int firstRow,
                                 int rowCount) {
  const size_t rowBytes = writer_.format().rowBytes(width);
  const int totalRows = firstRow + rowCount;
  // Sized for the whole image, so growing updates of one picture reuse the segment.
  if (!ensureSegment(rowBytes * size_t(std::max(totalRows, pixels.height)))) return false;
  // The server may still be reading the previous upload; writing over it first could tear that
  // image.
  waitForServer();
  // Each row goes to its own offset y * rowBytes, which is why the segment was sized for the
  // larger of the rows reached and the bitmap's height.
  for (int y = firstRow; y < totalRows; ++y)
    writer_.write(pixels.row(y), width, segmentBytes_ + rowBytes * size_t(y));
  // The segment is described as an image width by totalRows; only rowCount rows from firstRow are
  // copied, to the same rows of the drawable. No completion event is asked for, hence the round
  // trip in waitForServer.
  xcb_shm_put_image(connection_, drawable_, gc_, uint16_t(width), uint16_t(totalRows), 0,
                    uint16_t(firstRow), uint16_t(width), uint16_t(rowCount), 0,
                    int16_t(firstRow), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  xcb_flush(connection_);
  segmentBusy_ = true;
  ++sharedMemoryPuts_;
  return true;
}

// The server reads the segment when it handles the request; a round trip proves it has.
void XcbImageUploader::waitForServer() {
  if (!segmentBusy_) return;
  // Any request with a reply would do; the reply itself is discarded.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  segmentBusy_ = false;
}

bool XcbImageUploader::ensureSegment(size_t bytes) {
  // A large enough segment is kept; a smaller one is replaced, never grown in place.
  if (segmentBytes_ != nullptr && segmentSize_ >= bytes) return true;
  releaseSegment();
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    // Any failure here turns shared memory off for this uploader, so later puts go the plain way
    // without retrying.
    sharedMemory_ = false;
    return false;
  }
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    sharedMemory_ = false;
    return false;
  }
  segment_ = xcb_generate_id(connection_);
  // A checked request, so a failed attach is seen here; the server attaches the segment read-only.
  xcb_generic_error_t* error =
      xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment_, uint32_t(id), 1));
  // Marked for removal at once: the system frees it when both sides have let it go.
  shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr) {  // a remote server cannot share our memory
    free(error);
    shmdt(address);
    segment_ = 0;
    sharedMemory_ = false;
    return false;
  }
  segmentBytes_ = static_cast<uint8_t*>(address);
  segmentSize_ = bytes;
  return true;
}

void XcbImageUploader::releaseSegment() {
  if (segmentBytes_ == nullptr) return;
  waitForServer();
  xcb_shm_detach(connection_, segment_);
  // After the detach, a round trip makes sure the server has let go before the memory is unmapped.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  shmdt(segmentBytes_);
  segmentBytes_ = nullptr;
  segmentSize_ = 0;
  segment_ = 0;
}

}  // namespace window
