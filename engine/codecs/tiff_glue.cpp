/*
 * Connects libtiff to an engine stream through client callbacks and gathers its errors in the
 * handle. The constructor opens the TIFF with an allocation cap and its own error handlers, and
 * passes itself as the client pointer that the static procedures cast back. Seeks and sizes are
 * shifted by m_base, so libtiff sees a file starting at 0. A writer calls Finish to learn the
 * outcome, since the destructor closes without reporting.
 */
#include "codecs/tiff_glue.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "image/pixel_limit.h"

uint64_t TiffAllocationLimit() {
  // A floor keeps small pixel limits from refusing ordinary strip buffers;
  // the ceiling keeps the arithmetic of callers (limit * 8) from overflowing.
  constexpr uint64_t kFloor = 64ull << 20;
  constexpr uint64_t kCeiling =
      std::min<uint64_t>(1ull << 56, std::numeric_limits<tmsize_t>::max());
  // Capping before the multiplication keeps pixels * 8 within kCeiling. A limit of 1,000,000
  // pixels gives 8,000,000 bytes, which the floor then raises to 67,108,864.
  const uint64_t pixels = std::min<uint64_t>(GetPixelLimit(), kCeiling / 8);
  return std::clamp(pixels * 8, kFloor, kCeiling);
}

TiffHandle::TiffHandle(CxFile& stream, Mode mode, ByteOrder order)
    : m_stream(stream), m_base(stream.Tell()) {
  if (m_base < 0) {
    Fail("stream position unknown");
    return;
  }
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    Fail("out of memory");
    return;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(TiffAllocationLimit()));
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, this);
  // "m": no memory mapping, the stream is all libtiff sees; "b", "l": the
  // byte order.
  std::string modeText = mode == Mode::Read ? "rm" : mode == Mode::Write ? "wm" : "w8m";
  if (mode != Mode::Read && order != ByteOrder::Native)
    modeText += order == ByteOrder::Big ? 'b' : 'l';
  m_tif = TIFFClientOpenExt(
      "stream", modeText.c_str(), this, ReadProc, WriteProc, SeekProc, [](thandle_t) { return 0; },
      SizeProc, [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {},
      options);
  TIFFOpenOptionsFree(options);
  // Fail keeps the first message, so this general one stands only if libtiff reported nothing
  // while opening.
  if (!m_tif) Fail("cannot open");
}

TiffHandle::~TiffHandle() {
  if (m_tif) TIFFClose(m_tif);
}

void TiffHandle::Fail(std::string why) {
  if (m_failed) return;
  m_failed = true;
  m_error = std::move(why);
}

bool TiffHandle::Finish() {
  if (!m_tif) return false;
  // TIFFClose returns no status, so the flush result is taken first. Errors raised while closing
  // still arrive through OnError, which is why m_failed is read last.
  const bool flushed = TIFFFlush(m_tif) == 1;
  TIFFClose(m_tif);
  // Keeps the destructor from closing the handle again.
  m_tif = nullptr;
  return flushed && !m_failed;
}

int TiffHandle::OnError(TIFF*, void* self, const char* module, const char* fmt, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, args);
  static_cast<TiffHandle*>(self)->Fail(module && *module ? std::string(module) + ": " + text
                                                         : text);
  return 1;  // handled: libtiff's process-wide handlers stay silent
}

int TiffHandle::OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

tmsize_t TiffHandle::ReadProc(thandle_t self, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  auto* h = static_cast<TiffHandle*>(self);
  return static_cast<tmsize_t>(h->m_stream.Read(buffer, 1, static_cast<size_t>(size)));
}

tmsize_t TiffHandle::WriteProc(thandle_t self, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  auto* h = static_cast<TiffHandle*>(self);
  return static_cast<tmsize_t>(h->m_stream.Write(buffer, 1, static_cast<size_t>(size)));
}

toff_t TiffHandle::SeekProc(thandle_t self, toff_t offset, int whence) {
  constexpr auto kFailed = static_cast<toff_t>(-1);
  auto* h = static_cast<TiffHandle*>(self);
  // Relative seeks carry negative offsets in two's complement.
  const auto delta = static_cast<int64_t>(offset);
  int64_t origin = 0;
  switch (whence) {
    case SEEK_SET:
      // Offsets are unsigned here; this bound keeps both the cast to delta and the sum with m_base
      // within int64_t.
      if (offset > static_cast<toff_t>(std::numeric_limits<int64_t>::max() - h->m_base))
        return kFailed;
      origin = h->m_base;
      break;
    case SEEK_CUR: origin = h->m_stream.Tell(); break;
    case SEEK_END: origin = h->m_stream.Size(); break;
    default: return kFailed;
  }
  if (origin < 0) return kFailed;
  if (delta > 0 && origin > std::numeric_limits<int64_t>::max() - delta) return kFailed;
  const int64_t target = origin + delta;
  // Bytes ahead of the TIFF are out of reach. With m_base 100, SEEK_SET to 8 moves the stream to
  // 108 and returns 8.
  if (target < h->m_base || !h->m_stream.Seek(target, SEEK_SET)) return kFailed;
  return static_cast<toff_t>(target - h->m_base);
}

toff_t TiffHandle::SizeProc(thandle_t self) {
  auto* h = static_cast<TiffHandle*>(self);
  const int64_t size = h->m_stream.Size();
  // A stream that ends at or before m_base counts as empty, which avoids a negative size turning
  // into a huge unsigned one.
  return size > h->m_base ? static_cast<toff_t>(size - h->m_base) : 0;
}
