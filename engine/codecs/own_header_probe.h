#pragma once

#include "codecs/codec.h"
#include "io/byte_reader.h"

// The probe of a format whose header the engine parses itself (BMP, PCX):
// readInfo reads the header into an Info that holds width, height and
// DeliveredBpp(), and returns null when the header makes sense. Such files
// hold one image.
template <class Info>
bool ProbeOwnHeader(CxFile& in, ImageHeader& header, const char* (*readInfo)(ByteReader&, Info&)) {
  ByteReader reader(in, ByteReader::kHeaderBuffer);
  Info info;
  if (readInfo(reader, info)) return false;
  header.width = info.width;
  header.height = info.height;
  header.bpp = info.DeliveredBpp();
  header.numFrames = 1;
  return true;
}
