#pragma once

// Glue between libjpeg and the engine: errors as a jump back to the caller,
// and data source and destination managers over CxFile.
//
// libjpeg reports a fatal error by calling error_exit, which must not return.
// Ours records the message and longjmps to JpegErrorManager::jump. Every
// function that calls into libjpeg therefore starts with
// `if (setjmp(err.jump)) return false;` and holds only locals that need no
// destructor, and so do the callbacks below: a longjmp skips their frames.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including them
#include <vector>

#include <jpeglib.h>

#include "io/cx_file.h"

// A progressive file may hold any number of scans, and each one makes the
// decoder go over the whole coefficient buffer again; real files have at
// most a few dozen. A few kilobytes of repeated scans over a large image
// would keep the decoder busy for minutes, so the scans allowed shrink with
// the image: as many as kJpegScanPixels pixels (about a third of a second of
// decoding) allow, but never fewer than kJpegMinScans nor more than
// kJpegMaxScans.
constexpr int kJpegMaxScans = 1000;
constexpr int kJpegMinScans = 32;
constexpr uint64_t kJpegScanPixels = 1ull << 28;

// Rows handed to libjpeg per call; fewer calls, same work.
constexpr JDIMENSION kJpegRowsPerCall = 16;

// The scans a progressive image of width x height may hold.
int JpegScanLimit(uint64_t width, uint64_t height);

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first, so that cinfo->err converts back to this
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Sets up err and returns the pointer to store in cinfo.err. Warnings are
// counted by libjpeg (pub.num_warnings) but never printed.
jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& err);

// Fails the current libjpeg call with our own message.
[[noreturn]] void JpegFail(j_common_ptr cinfo, const char* message);

// Reads the compressed data from a stream. When the stream ends before the
// image does, the source ends the data with an end marker, as libjpeg's own
// sources do: the rows decoded so far stay and the rest comes out grey (a
// progressive file shows the scans it holds), and endedEarly is set. A cut
// file that claims more than kJpegMadeUpPixelsPerByte pixels for every byte
// it holds is refused instead, so that a few bytes cannot make the decoder
// invent a large image.
struct JpegSource {
  jpeg_source_mgr pub;  // first, so that cinfo->src converts back to this
  CxFile* file;
  JOCTET* buffer;
  uint64_t bytesRead;
  bool endedEarly;
};
constexpr uint64_t kJpegMadeUpPixelsPerByte = 4096;
void AttachJpegSource(j_decompress_ptr cinfo, JpegSource& source, CxFile& file);

// Writes the compressed data to a stream; a short write is an error.
struct JpegDestination {
  jpeg_destination_mgr pub;  // first, so that cinfo->dest converts back to this
  CxFile* file;
  JOCTET* buffer;
};
void AttachJpegDestination(j_compress_ptr cinfo, JpegDestination& destination, CxFile& file);

// Writes the compressed data to memory, into a buffer reserved for
// expectedBytes at the start and grown by half whenever it fills; after
// jpeg_finish_compress `bytes` holds the file. Pages the file never reaches
// are reserved, not used.
struct JpegMemoryDestination {
  jpeg_destination_mgr pub;  // first, so that cinfo->dest converts back to this
  std::vector<uint8_t> bytes;
  size_t expectedBytes;
};
void AttachJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryDestination& destination,
                                 size_t expectedBytes);

// Caps the decoder's working memory, the coefficients a progressive file
// keeps for the whole image, at the size of the largest image the pixel
// limit admits (3 bytes a pixel): a few hundred bytes claiming a huge
// progressive image then fail instead of taking gigabytes.
void LimitJpegMemory(j_decompress_ptr cinfo);

// A progress monitor that fails decoding past JpegScanLimit scans.
void InstallJpegScanLimit(j_decompress_ptr cinfo, jpeg_progress_mgr& progress);
