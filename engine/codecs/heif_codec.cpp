// The HEIF codec's signature test, probe and decode entry. Decoding is in
// heif_reader.cpp, the container over the stream in heif_glue.cpp.
#include "codecs/heif_codec.h"

#include <iterator>

#include "codecs/heif_glue.h"
#include "codecs/heif_reader.h"

namespace {

// Brands of HEIF image files (ISO/IEC 23008-12, annex B): HEVC images and
// sequences, and the general image brands.
constexpr const char* kHeifBrands[] = {"heic", "heix", "heim", "heis", "hevc",
                                       "hevx", "hevm", "hevs", "mif1", "msf1"};

}  // namespace

bool SniffHeif(const uint8_t* head, size_t size) {
  return HasFileTypeBrand(head, size, kHeifBrands, std::size(kHeifBrands));
}

bool DecodeHeif(CxFile& in, CxImage& image, const DecodeRequest&) {
  return DecodeHeifImage(in, image, kFormatHeif);
}

bool ProbeHeif(CxFile& in, ImageHeader& header) { return ProbeHeifFile(in, header); }
