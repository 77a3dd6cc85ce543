/*
 * Every TIFF entry point here returns false without touching the file; only DecodeTiff also
 * records an error text.
 */
#include "tiff_codec.h"

bool SniffTiff(const uint8_t*, size_t) { return false; }
bool DecodeTiff(CxFile&, CxImage& image, const DecodeRequest&) {
  image.SetLastError("Tiff: not available");
  return false;
}
bool EncodeTiff(CxFile&, const CxImage&) { return false; }
bool ProbeTiff(CxFile&, ImageHeader&) { return false; }
