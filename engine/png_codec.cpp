/*
 * Every PNG entry point here returns false without touching the file; only DecodePng also records
 * an error text.
 */
#include "png_codec.h"

bool SniffPng(const uint8_t*, size_t) { return false; }
bool DecodePng(CxFile&, CxImage& image, const DecodeRequest&) {
  image.SetLastError("Png: not available");
  return false;
}
bool EncodePng(CxFile&, const CxImage&) { return false; }
bool ProbePng(CxFile&, ImageHeader&) { return false; }
