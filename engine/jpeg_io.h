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
#include <cstdio>  // jpeglib.h uses FILE and size_t without including them

#include <jpeglib.h>

#include "cx_file.h"

// A progressive file may hold any number of scans, and each one makes the
// decoder go over the whole coefficient buffer again; real files have at
// most a few dozen.
constexpr int kJpegMaxScans = 1000;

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

// Reads the compressed data from a stream. The end of the stream before the
// end of the image is an error (libjpeg would otherwise invent an end marker
// and deliver a grey remainder).
struct JpegSource {
  jpeg_source_mgr pub;  // first, so that cinfo->src converts back to this
  CxFile* file;
  JOCTET* buffer;
};
void AttachJpegSource(j_decompress_ptr cinfo, JpegSource& source, CxFile& file);

// Writes the compressed data to a stream; a short write is an error.
struct JpegDestination {
  jpeg_destination_mgr pub;  // first, so that cinfo->dest converts back to this
  CxFile* file;
  JOCTET* buffer;
};
void AttachJpegDestination(j_compress_ptr cinfo, JpegDestination& destination, CxFile& file);

// A progress monitor that fails decoding past kJpegMaxScans scans.
void InstallJpegScanLimit(j_decompress_ptr cinfo, jpeg_progress_mgr& progress);
