// The one table of formats, and the lookups over it: by type number, by
// signature and by file name.
#include "codecs/codec.h"

#include <array>
#include <utility>

#include "codecs/avif_codec.h"
#include "codecs/bmp_codec.h"
#include "codecs/format_names.h"
#include "codecs/gif_codec.h"
#include "codecs/heif_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/jxl_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "codecs/webp_codec.h"
#include "image/orientation.h"
#include "text_compare.h"

namespace {

// Sniffing order: strong signatures first; PCX has the weakest one.
constexpr std::array kCodecs = {
    CodecEntry{kFormatJpeg,
               "JPEG",
               {"jpg", "jpeg"},
               SniffJpeg,
               DecodeJpeg,
               EncodeJpeg,
               EncodeJpegRows,
               ProbeJpeg,
               DecodeJpegRows},
    CodecEntry{kFormatPng,
               "PNG",
               {"png"},
               SniffPng,
               DecodePng,
               EncodePng,
               EncodePngRows,
               ProbePng,
               DecodePngRows},
    CodecEntry{
        kFormatGif, "GIF", {"gif"}, SniffGif, DecodeGif, EncodeGif, nullptr, ProbeGif, nullptr},
    CodecEntry{kFormatTiff,
               "TIFF",
               {"tif", "tiff"},
               SniffTiff,
               DecodeTiff,
               EncodeTiff,
               EncodeTiffRows,
               ProbeTiff,
               DecodeTiffRows},
    CodecEntry{kFormatWebp,
               "WebP",
               {"webp"},
               SniffWebp,
               DecodeWebp,
               EncodeWebp,
               nullptr,
               ProbeWebp,
               nullptr},
    // AVIF before HEIF: an AVIF file may list the general HEIF brands too.
    CodecEntry{kFormatAvif,
               "AVIF",
               {"avif"},
               SniffAvif,
               DecodeAvif,
               EncodeAvif,
               nullptr,
               ProbeAvif,
               nullptr},
    CodecEntry{kFormatHeif,
               "HEIF",
               {"heic", "heif"},
               SniffHeif,
               DecodeHeif,
               EncodeHeif,
               nullptr,
               ProbeHeif,
               nullptr},
    CodecEntry{
        kFormatJxl, "JPEG XL", {"jxl"}, SniffJxl, DecodeJxl, EncodeJxl, nullptr, ProbeJxl, nullptr},
    CodecEntry{
        kFormatBmp, "BMP", {"bmp"}, SniffBmp, DecodeBmp, EncodeBmp, nullptr, ProbeBmp, nullptr},
    CodecEntry{
        kFormatPcx, "PCX", {"pcx"}, SniffPcx, DecodePcx, EncodePcx, nullptr, ProbePcx, nullptr},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and is never
// freed. kFormatUnknown has no entry and gives null.
const CodecEntry* FindCodec(uint32_t type) {
  for (const CodecEntry& c : kCodecs)
    if (c.type == type) return &c;
  return nullptr;
}

// The first entry that accepts the bytes wins, so the table's order decides between formats whose
// signatures overlap.
const CodecEntry* SniffCodec(const uint8_t* head, size_t size) {
  for (const CodecEntry& c : kCodecs)
    if (c.sniff(head, size)) return &c;
  return nullptr;
}

// The requested type is tried before the table's order, so it wins where several signatures fit: a
// file that both the AVIF and the HEIF sniffers accept is read as HEIF when HEIF was asked for,
// and as AVIF otherwise.
const CodecEntry* ChooseDecoder(const uint8_t* head, size_t size, uint32_t requestedType) {
  const CodecEntry* requested = FindCodec(requestedType);
  if (requested && requested->sniff(head, size)) return requested;
  if (const CodecEntry* sniffed = SniffCodec(head, size)) return sniffed;
  // No signature fits, so the caller's word stands, and the decoder of that type has to accept or
  // refuse the bytes.
  return requested;
}

bool EncodesRows(uint32_t type) {
  const CodecEntry* codec = FindCodec(type);
  return codec && codec->encodeRows;
}

bool EncodeRows(CxFile& out, uint32_t type, ImageRows& rows) {
  const CodecEntry* codec = FindCodec(type);
  // The tests run left to right, so an unknown type or a format without a row writer gives false
  // before anything is written.
  return codec && codec->encodeRows && codec->encodeRows(out, rows);
}

bool ProbeImage(const std::string& path, uint32_t imageType, ImageHeader& header) {
  // Reset here too, because the stream overload is not reached when the file fails to open, and
  // the caller would keep an earlier result.
  header = ImageHeader{};
  CxIOFile file;
  return file.Open(path, "rb") && ProbeImage(file, imageType, header);
}

bool ProbeImage(CxFile& stream, uint32_t imageType, ImageHeader& header) {
  header = ImageHeader{};
  const int64_t start = stream.Tell();
  uint8_t head[kSniffBytes];
  // With an element size of 1, n counts bytes; a file shorter than the buffer is sniffed by what
  // it has.
  const size_t n = stream.Read(head, 1, sizeof head);
  const CodecEntry* codec = ChooseDecoder(head, n, imageType);
  // Sniffing moved the stream, and the probe must start at the same byte. A negative start leaves
  // no position to return to.
  if (!codec || start < 0 || !stream.Seek(start, SEEK_SET)) return false;
  if (!codec->probe(stream, header)) return false;
  header.type = codec->type;
  // The tag itself stays in the header: a stored 4000 x 3000 with tag 6 is reported as 3000 x
  // 4000, still with tag 6, so callers must not swap again.
  if (OrientationSwapsSides(header.orientation)) std::swap(header.width, header.height);
  return true;
}

// The comparison is exact: "JPG" and ".jpg" both give kFormatUnknown. Unused extension slots are
// empty and skipped, or an empty argument would match PNG's second slot.
ImageFormatType FormatTypeFromExt(std::string_view lowerExt) {
  for (const CodecEntry& c : kCodecs)
    for (std::string_view ext : c.extensions)
      if (!ext.empty() && ext == lowerExt) return c.type;
  return kFormatUnknown;
}

// Empty slots must be skipped here because every name ends with the empty string: "photo.gif"
// would otherwise stop at PNG, which stands before GIF.
ImageFormatType ImageTypeFromName(const std::string& name) {
  for (const CodecEntry& c : kCodecs)
    for (std::string_view ext : c.extensions)
      if (!ext.empty() && text::EndsWithIgnoringCase(name, ext)) return c.type;
  return kFormatUnknown;
}
