// The AVIF codec's signature test, probe and decode entry. Decoding shares
// heif_reader.cpp with HEIF; encoding is in avif_writer.cpp.
#include "codecs/avif_codec.h"

#include <iterator>

#include "codecs/heif_glue.h"
#include "codecs/heif_reader.h"

namespace {

// AV1 image and image sequence brands (AV1 Image File Format, 8.2).
constexpr const char* kAvifBrands[] = {"avif", "avis"};

}  // namespace

bool SniffAvif(const uint8_t* head, size_t size) {
  return HasFileTypeBrand(head, size, kAvifBrands, std::size(kAvifBrands));
}

bool DecodeAvif(CxFile& in, CxImage& image, const DecodeRequest&) {
  return DecodeHeifImage(in, image, kFormatAvif);
}

bool ProbeAvif(CxFile& in, ImageHeader& header) { return ProbeHeifFile(in, header); }
