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

#include "io/cx_file.h"

struct PngErrorText {
  char message[200];
};

// A read structure with its info structure, reading from a stream, freed on
// every path. png is null when libpng could not allocate it.
struct PngReadHandle {
  explicit PngReadHandle(CxFile& in);
  ~PngReadHandle();
  PngReadHandle(const PngReadHandle&) = delete;
  PngReadHandle& operator=(const PngReadHandle&) = delete;
  bool Created() const { return png && info; }

  PngErrorText err{};
  png_structp png = nullptr;
  png_infop info = nullptr;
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
