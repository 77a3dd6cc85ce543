/*
 * Recognises no data as PCX and fails every decode, encode and probe; decoding also sets an error
 * text.
 */
#include "pcx_codec.h"

bool SniffPcx(const uint8_t*, size_t) { return false; }
bool DecodePcx(CxFile&, CxImage& image, const DecodeRequest&) {
  image.SetLastError("Pcx: not available");
  return false;
}
bool EncodePcx(CxFile&, const CxImage&) { return false; }
bool ProbePcx(CxFile&, ImageHeader&) { return false; }
