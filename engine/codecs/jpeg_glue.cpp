/*
 * Connects libjpeg's callbacks to stream or memory I/O, and turns its fatal errors into a jump
 * back to the caller. The Attach functions store the callbacks in a manager that libjpeg reaches
 * through cinfo, and each callback casts that pointer back to the larger struct around it. Data
 * moves through a fixed window: libjpeg uses it up, then calls the fill or empty callback for the
 * next. The structs are referenced and not copied, so they must stay alive as long as cinfo uses
 * them.
 */
#include "codecs/jpeg_glue.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <jerror.h>

#include "image/pixel_limit.h"

namespace {

// Large enough that memory and file streams are read in few calls.
constexpr size_t kBufferBytes = 64 * 1024;

JpegErrorManager* ErrorsOf(j_common_ptr cinfo) {
  return reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

[[noreturn]] void ExitWithMessage(j_common_ptr cinfo) {
  // The text is formatted before the jump, while the error code and its parameters are still at
  // hand in err. The setjmp that filled err->jump must belong to a function that has not returned
  // yet.
  JpegErrorManager* err = ErrorsOf(cinfo);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void DiscardMessage(j_common_ptr) {}

// --- source ---------------------------------------------------------------

JpegSource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<JpegSource*>(cinfo->src); }

void InitSource(j_decompress_ptr) {}

// Whether a file cut after bytesRead bytes may be decoded with a made-up
// end. Before the frame header the size is still unknown and the end marker
// simply ends the header, which then holds no image.
bool MayEndEarly(j_decompress_ptr cinfo, uint64_t bytesRead) {
  // Widened before multiplying, so large dimensions do not overflow 32 bits. The division rounds
  // down: 1000 x 1000 pixels / 4096 gives 244, so a cut file of that size needs at least 244
  // bytes.
  const uint64_t pixels = static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height;
  return pixels / kJpegMadeUpPixelsPerByte <= bytesRead;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  JpegSource* src = SourceOf(cinfo);
  size_t n = src->file->Read(src->buffer, 1, kBufferBytes);
  if (n == 0) {
    if (!MayEndEarly(cinfo, src->bytesRead)) ERREXIT(cinfo, JERR_INPUT_EOF);
    // The made-up marker is not added to bytesRead, which counts only what the file delivered.
    // Should libjpeg ask again, the read finds the end once more and supplies another marker.
    src->endedEarly = true;
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  } else {
    src->bytesRead += n;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  JpegSource* src = SourceOf(cinfo);
  // A negative count would become a huge size_t in the cast below.
  if (count <= 0) return;
  const auto bytes = static_cast<size_t>(count);
  if (bytes <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += bytes;
    src->pub.bytes_in_buffer -= bytes;
    return;
  }
  // With 100 bytes buffered and 250 to skip, the file moves on by 150. Emptying the buffer makes
  // libjpeg call FillInputBuffer before it reads on, so the old next_input_byte is not used.
  const auto beyond = static_cast<int64_t>(bytes - src->pub.bytes_in_buffer);
  src->pub.bytes_in_buffer = 0;
  // A seek past the end of a file succeeds; the next fill then finds the end.
  if (!src->file->Seek(beyond, SEEK_CUR)) ERREXIT(cinfo, JERR_INPUT_EOF);
}

void TermSource(j_decompress_ptr) {}

// --- destination ------------------------------------------------------------

JpegDestination* DestinationOf(j_compress_ptr cinfo) {
  return reinterpret_cast<JpegDestination*>(cinfo->dest);
}

void InitDestination(j_compress_ptr cinfo) {
  JpegDestination* dest = DestinationOf(cinfo);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kBufferBytes;
}

// libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  JpegDestination* dest = DestinationOf(cinfo);
  if (dest->file->Write(dest->buffer, 1, kBufferBytes) != kBufferBytes)
    ERREXIT(cinfo, JERR_FILE_WRITE);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  JpegDestination* dest = DestinationOf(cinfo);
  // The last, partly filled buffer: with 65536 bytes of room and 65000 free, 536 are written.
  const size_t used = kBufferBytes - dest->pub.free_in_buffer;
  if (used && dest->file->Write(dest->buffer, 1, used) != used) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// --- memory destination --------------------------------------------------------

JpegMemoryDestination* MemoryDestinationOf(j_compress_ptr cinfo) {
  return reinterpret_cast<JpegMemoryDestination*>(cinfo->dest);
}

// Makes room for kBufferBytes more past what libjpeg has written.
void GrowMemoryDestination(JpegMemoryDestination* dest) {
  std::vector<uint8_t>& bytes = dest->bytes;
  const size_t used = bytes.size();
  // At 65536 bytes used and no spare capacity this reserves 65536 + 32768 + 65536 = 163840. The
  // size grows by one buffer only, so later calls often need no reallocation. The pointer is taken
  // after the resize because either call may move the data.
  if (bytes.capacity() - used < kBufferBytes) bytes.reserve(used + used / 2 + kBufferBytes);
  bytes.resize(used + kBufferBytes);
  dest->pub.next_output_byte = bytes.data() + used;
  dest->pub.free_in_buffer = kBufferBytes;
}

void InitMemoryDestination(j_compress_ptr cinfo) {
  JpegMemoryDestination* dest = MemoryDestinationOf(cinfo);
  dest->bytes.clear();
  dest->bytes.reserve(std::max(dest->expectedBytes, kBufferBytes));
  GrowMemoryDestination(dest);
}

boolean EmptyMemoryDestination(j_compress_ptr cinfo) {
  GrowMemoryDestination(MemoryDestinationOf(cinfo));
  return TRUE;
}

void TermMemoryDestination(j_compress_ptr cinfo) {
  JpegMemoryDestination* dest = MemoryDestinationOf(cinfo);
  // The vector's size includes the unused rest of the window, so it is cut here: 65536 - 64536
  // free leaves a file of 1000 bytes.
  dest->bytes.resize(dest->bytes.size() - dest->pub.free_in_buffer);
}

// --- scan limit ----------------------------------------------------------------

void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  // With a limit of 32, the 33rd scan fails.
  if (d->input_scan_number > JpegScanLimit(d->image_width, d->image_height))
    JpegFail(cinfo, "too many progressive scans");
}

}  // namespace

int JpegScanLimit(uint64_t width, uint64_t height) {
  // An empty image counts as one pixel, which avoids a division by zero. For 1000 x 1000 the
  // quotient is 268; 4000 x 3000 gives 22, raised to 32, and 100 x 100 gives 26843, lowered to
  // 1000.
  const uint64_t pixels = std::max<uint64_t>(width * height, 1);
  return static_cast<int>(
      std::clamp<uint64_t>(kJpegScanPixels / pixels, kJpegMinScans, kJpegMaxScans));
}

jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& err) {
  // Must come first, since it fills in every handler and would undo the two replaced below.
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ExitWithMessage;
  err.pub.output_message = DiscardMessage;
  err.message[0] = '\0';
  return &err.pub;
}

void JpegFail(j_common_ptr cinfo, const char* message) {
  JpegErrorManager* err = ErrorsOf(cinfo);
  // strncpy leaves no terminator when the message fills the space, so the last byte is set
  // separately.
  std::strncpy(err->message, message, sizeof err->message - 1);
  err->message[sizeof err->message - 1] = '\0';
  std::longjmp(err->jump, 1);
}

void AttachJpegSource(j_decompress_ptr cinfo, JpegSource& source, CxFile& file) {
  source.file = &file;
  source.bytesRead = 0;
  source.endedEarly = false;
  // From libjpeg's permanent pool: the buffer is freed when cinfo is destroyed, which also holds
  // after a longjmp. cinfo must already be created, and a failed allocation goes through
  // error_exit, so the caller's setjmp must be in place.
  source.buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kBufferBytes));
  source.pub.init_source = InitSource;
  source.pub.fill_input_buffer = FillInputBuffer;
  source.pub.skip_input_data = SkipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = TermSource;
  source.pub.next_input_byte = nullptr;
  // Zero bytes make libjpeg's first read call FillInputBuffer.
  source.pub.bytes_in_buffer = 0;
  cinfo->src = &source.pub;
}

void AttachJpegDestination(j_compress_ptr cinfo, JpegDestination& destination, CxFile& file) {
  destination.file = &file;
  destination.buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kBufferBytes));
  destination.pub.init_destination = InitDestination;
  destination.pub.empty_output_buffer = EmptyOutputBuffer;
  destination.pub.term_destination = TermDestination;
  cinfo->dest = &destination.pub;
}

void AttachJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryDestination& destination,
                                 size_t expectedBytes) {
  // Only noted here; the vector is cleared and reserved when jpeg_start_compress calls
  // InitMemoryDestination.
  destination.expectedBytes = expectedBytes;
  destination.pub.init_destination = InitMemoryDestination;
  destination.pub.empty_output_buffer = EmptyMemoryDestination;
  destination.pub.term_destination = TermMemoryDestination;
  cinfo->dest = &destination.pub;
}

void LimitJpegMemory(j_decompress_ptr cinfo) {
  constexpr uint64_t kBytesPerPixel = 3;
  // Keeps the product within long. Where long has 32 bits, most is 715827882, and three times that
  // is 2147483646, just below the maximum.
  const uint64_t most = static_cast<uint64_t>(std::numeric_limits<long>::max()) / kBytesPerPixel;
  cinfo->mem->max_memory_to_use =
      static_cast<long>(std::min(GetPixelLimit(), most) * kBytesPerPixel);
}

void InstallJpegScanLimit(j_decompress_ptr cinfo, jpeg_progress_mgr& progress) {
  progress.progress_monitor = LimitScans;
  cinfo->progress = &progress;
}
