/*
 * Turns down all BMP work: each function returns false, and decoding also sets an error text.
 */
#include "bmp_codec.h"

bool SniffBmp(const uint8_t*, size_t) { return false; }
bool DecodeBmp(CxFile&, CxImage& image, const DecodeRequest&) {
  image.SetLastError("Bmp: not available");
  return false;
}
bool EncodeBmp(CxFile&, const CxImage&) { return false; }
bool ProbeBmp(CxFile&, ImageHeader&) { return false; }
