/*
 * Reports JPEG as unsupported: nothing is recognised, every operation fails, and only decoding
 * sets an error message.
 */
#include "jpeg_codec.h"

bool SniffJpeg(const uint8_t*, size_t) { return false; }
bool DecodeJpeg(CxFile&, CxImage& image, const DecodeRequest&) {
  image.SetLastError("Jpeg: not available");
  return false;
}
bool EncodeJpeg(CxFile&, const CxImage&) { return false; }
bool ProbeJpeg(CxFile&, ImageHeader&) { return false; }
