#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "image/cx_image.h"
#include "image/image_rows.h"
#include "image/orientation.h"
#include "io/cx_file.h"

class DecodedRows;

// The one interface every format codec implements. Decoders read from the
// stream's current position, fill the image through CxImage's public
// interface (Create, SetPalette, ScanLine, alpha, frame facts) and return
// false on any malformed, truncated or refused input; the caller then empties
// the image. A decoder checks every size a file declares against the pixel
// limit (IsImageSizeAllowed) and for overflow before it allocates.
struct DecodeRequest {
  int32_t frame = 0;      // frame of a multi-frame file
  uint32_t minWidth = 0;  // shrink on load, see CxImage::SetDecodeMinSize
  uint32_t minHeight = 0;
  // The image is turned upright after decoding, so the minimum size means
  // the upright picture: a decoder that reads an orientation tag and shrinks
  // on load asks itself for StoredMinimumSize.
  bool autoOrient = true;

  // The minimum size to deliver in stored orientation, for a file whose
  // orientation tag is given.
  void StoredMinimumSize(uint8_t orientation, uint32_t& storedMinWidth,
                         uint32_t& storedMinHeight) const {
    const bool swap = autoOrient && OrientationSwapsSides(orientation);
    storedMinWidth = swap ? minHeight : minWidth;
    storedMinHeight = swap ? minWidth : minHeight;
  }
};

// How a JPEG stores its samples: grey, YCbCr with full-resolution chroma
// (4:4:4) or with chroma halved both ways (4:2:0), or anything else (other
// sampling, RGB, CMYK, other formats).
enum class StoredSampling : uint8_t { kOther, kGrey, kFullChroma, kHalfChroma };

// How a decoder can deliver a file as rows (DecodeRows).
enum class RowDecoding : uint8_t {
  None,      // only as a frame
  FullSize,  // as rows at full size; shrinking on load needs the frame decoder
  AnyScale,  // as rows, as the frame decoder delivers them for any request
};

// What a cheap look at the header tells, without decoding pixels.
struct ImageHeader {
  uint32_t type = kFormatUnknown;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bpp = 0;  // the depth the decoder will deliver
  int32_t numFrames = 0;
  // The file's orientation tag (1..8). Probes report the stored size;
  // ProbeImage turns it upright by this tag.
  uint8_t orientation = 1;
  // Working memory the decoder holds beyond the pixels it delivers, at any
  // output scale: the coefficients of a whole progressive JPEG, a TIFF's
  // band of decoded strips or tiles. 0 when small.
  uint64_t decoderBytes = 0;
  StoredSampling sampling = StoredSampling::kOther;
  RowDecoding rows = RowDecoding::None;
};

struct CodecEntry {
  ImageFormatType type;
  const char* name;
  // The file name extensions of the format, lower case, without the dot
  // (format_names.h); an empty entry is none.
  std::array<std::string_view, 2> extensions;
  // Recognises the format from the first bytes of a file (at most kSniffBytes).
  bool (*sniff)(const uint8_t* head, size_t size);
  bool (*decode)(CxFile& in, CxImage& image, const DecodeRequest& request);
  // Encoders read the image as it is (depth, palette, alpha, JPEG quality) and
  // fail cleanly on what the format cannot hold. Null for a format the engine
  // only reads.
  bool (*encode)(CxFile& out, const CxImage& image);
  // The same from rows read top to bottom (image_rows.h), for the writers
  // that take them: a turned picture is then encoded without a turned copy.
  // Null for the others.
  bool (*encodeRows)(CxFile& out, ImageRows& rows);
  bool (*probe)(CxFile& in, ImageHeader& header);
  // Decoding as rows read while they are asked for (image/decoded_rows.h),
  // for the decoders that can: facts becomes a 1 x 1 image with the
  // depth, palette, transparency, colour profile and file facts (original
  // size included) of the picture the frame decoder would deliver. Null for
  // the others.
  std::unique_ptr<DecodedRows> (*decodeRows)(CxFile& in, CxImage& facts,
                                             const DecodeRequest& request);
};

constexpr size_t kSniffBytes = 64;

// The codec for a type number, or null.
const CodecEntry* FindCodec(uint32_t type);
// The codec whose signature the bytes carry, or null.
const CodecEntry* SniffCodec(const uint8_t* head, size_t size);
// The codec to decode with: the sniffed one when the bytes identify a known
// format, else the one of the requested type (null for type 0).
const CodecEntry* ChooseDecoder(const uint8_t* head, size_t size, uint32_t requestedType);

// Opens the picture of the stream (from where it stands) as rows, by the
// decoder that CxImage::Decode would choose; null, with facts' last error
// saying why, when the decoder refuses the file, cannot deliver rows, or
// memory runs out. The stream must outlive the rows.
std::unique_ptr<DecodedRows> DecodeRows(CxFile& stream, uint32_t imageType, CxImage& facts,
                                        const DecodeRequest& request);

// True when the writer of the format takes rows (CodecEntry::encodeRows).
bool EncodesRows(uint32_t type);
// Encodes rows as the format's writer that takes rows; false without one.
bool EncodeRows(CxFile& out, uint32_t type, ImageRows& rows);

// Reads the header of a file without decoding its pixels. The size is that
// of the upright picture, as an auto-orienting load gives it.
bool ProbeImage(const std::string& path, uint32_t imageType, ImageHeader& header);
// The same over a stream, from where it stands.
bool ProbeImage(CxFile& stream, uint32_t imageType, ImageHeader& header);
