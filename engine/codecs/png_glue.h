#pragma once

// Glue between libpng and the engine: errors as a jump back to the caller,
// and reading and writing through CxFile.
//
// libpng reports a fatal error by calling the error function, which must not
// return; ours records the message and longjmps to png_jmpbuf(png). Every
// function that calls into libpng therefore starts with
// `if (setjmp(png_jmpbuf(png))) return false;` and holds only locals that
// need no destructor, and so do the callbacks: a longjmp skips their frames.

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "io/cx_file.h"

struct PngErrorText {
  char message[200];
};

// Follows the chunks in the bytes libpng reads, to tell whether the iCCP
// chunk's checksum held: libpng keeps a profile even from a chunk whose
// checksum fails, where every other ancillary chunk we use is dropped.
class PngChunkWatch {
 public:
  void Saw(const uint8_t* data, size_t length);
  bool ProfileDamaged() const { return m_profileDamaged; }

 private:
  enum class Phase { Signature, Head, Data, Checksum };
  Phase m_phase = Phase::Signature;
  uint32_t m_have = 0;      // bytes of the current phase seen
  uint8_t m_field[8] = {};  // the chunk's length and type, then its stored checksum
  uint32_t m_length = 0;
  uint32_t m_type = 0;
  uint32_t m_crc = 0;  // of the chunk's type and data so far
  bool m_profileDamaged = false;
};

// A read structure with its info structure, reading from a stream, freed on
// every path. png is null when libpng could not allocate it.
struct PngReadHandle {
  explicit PngReadHandle(CxFile& file);
  ~PngReadHandle();
  PngReadHandle(const PngReadHandle&) = delete;
  PngReadHandle& operator=(const PngReadHandle&) = delete;
  bool Created() const { return png && info; }

  PngErrorText err{};
  png_structp png = nullptr;
  png_infop info = nullptr;
  CxFile* in = nullptr;
  PngChunkWatch chunks;
};

// A write structure with its info structure, writing to a stream.
struct PngWriteHandle {
  explicit PngWriteHandle(CxFile& out);
  ~PngWriteHandle();
  PngWriteHandle(const PngWriteHandle&) = delete;
  PngWriteHandle& operator=(const PngWriteHandle&) = delete;
  bool Created() const { return png && info; }

  PngErrorText err{};
  png_structp png = nullptr;
  png_infop info = nullptr;
};
