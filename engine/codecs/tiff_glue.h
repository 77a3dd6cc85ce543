#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include <tiffio.h>

#include "io/cx_file.h"

// A libtiff handle over one of the engine's streams. Offsets inside the TIFF
// count from the stream position at construction, so a TIFF that starts
// inside a larger stream reads and writes correctly. Every error and warning
// libtiff raises for this handle comes to the handle, never to stderr: the
// first error is kept, and any error fails the whole read or write. A handle
// and its stream are used by one thread at a time; handles are independent.
class TiffHandle {
 public:
  enum class Mode { Read, Write, WriteBigTiff };
  // The byte order a written TIFF takes; a read one has its own.
  enum class ByteOrder { Native, Little, Big };

  TiffHandle(CxFile& stream, Mode mode, ByteOrder order = ByteOrder::Native);
  ~TiffHandle();
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;

  // Null when the stream holds no readable TIFF (or cannot take one).
  TIFF* Get() const { return m_tif; }
  // True once libtiff, or the code using the handle, reported an error.
  bool Failed() const { return m_failed; }
  // The first error reported.
  const std::string& Error() const { return m_error; }
  // Records an error found by the code using the handle.
  void Fail(std::string why);

  // Writes what is pending and closes; true when everything was written.
  bool Finish();

 private:
  static int OnError(TIFF*, void* self, const char* module, const char* fmt, va_list args);
  static int OnWarning(TIFF*, void* self, const char* module, const char* fmt, va_list args);
  static tmsize_t ReadProc(thandle_t self, void* buffer, tmsize_t size);
  static tmsize_t WriteProc(thandle_t self, void* buffer, tmsize_t size);
  static toff_t SeekProc(thandle_t self, toff_t offset, int whence);
  static toff_t SizeProc(thandle_t self);

  CxFile& m_stream;
  int64_t m_base = 0;  // stream position of the TIFF's first byte
  TIFF* m_tif = nullptr;
  bool m_failed = false;
  std::string m_error;
};

// The largest block the TIFF codec, libtiff included, allocates at once: the
// data of the largest image the pixel limit admits, at 8 bytes a pixel.
uint64_t TiffAllocationLimit();

// An uninitialised array of count items; null when it would be larger than
// TiffAllocationLimit or memory is short.
template <typename T>
std::unique_ptr<T[]> AllocateTiffBuffer(uint64_t count) {
  if (count == 0 || count > TiffAllocationLimit() / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]);
}
