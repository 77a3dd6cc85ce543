#pragma once

// A JPEG's samples held as the file codes them, before colour conversion and
// chroma upsampling (Y, Cb and Cr, or grey), so that a turn re-encodes them
// without converting colours: JpegPlanesReader delivers the planes at the
// sampling the output is written at, EncodeJpegPlanes writes them turned,
// a band of rows at a time, with the set-up of the JPEG writer
// (jpeg_encoder.h). A colour frame at 4:2:0 costs 1.5 bytes a pixel, at
// 4:4:4 three, a grey one one.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/codec.h"
#include "image/image_turn.h"
#include "image/metadata_blocks.h"
#include "io/cx_file.h"

struct JpegDecoder;

// The sampling the planes of a JPEG stored at `stored`, width x height, are
// held at for a turn written at quality, or kOther when the file does not
// go through planes. Grey stays grey. Colour is written at 4:4:4 from
// kFullChromaQuality on and at 4:2:0 below: a 4:4:4 source halves its chroma
// while it decodes; a 4:2:0 source keeps its own, unless the turn runs a
// side of odd length backwards (the chroma samples would then sit a pixel
// off the turned grid) or the output is 4:4:4.
StoredSampling HeldSampling(StoredSampling stored, uint32_t width, uint32_t height, ImageTurn turn,
                            int quality);

// The bytes of the planes held at that sampling.
uint64_t JpegPlanesBytes(uint32_t width, uint32_t height, StoredSampling held);

// One plane of samples. Rows may run on beyond width, to whole blocks.
struct SamplePlane {
  std::unique_ptr<uint8_t[]> samples;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t stride = 0;

  uint8_t* Row(uint32_t y) const { return samples.get() + y * stride; }
};

struct JpegPlanes {
  uint32_t width = 0;  // the picture as stored
  uint32_t height = 0;
  StoredSampling sampling = StoredSampling::kOther;  // kGrey: planes[0] only
  std::array<SamplePlane, 3> planes;
  std::vector<uint8_t> icc;  // the file's ICC profile, when it has one
  bool incomplete = false;   // cut short: the rest is made up, as the decoder does

  int PlaneCount() const { return sampling == StoredSampling::kGrey ? 1 : 3; }
};

// One decoding into planes: the header first, then the planes. One caller,
// one thread.
class JpegPlanesReader {
 public:
  JpegPlanesReader();
  ~JpegPlanesReader();
  JpegPlanesReader(const JpegPlanesReader&) = delete;
  JpegPlanesReader& operator=(const JpegPlanesReader&) = delete;

  // Reads the markers up to the first scan from in, which must outlive the
  // reader; false when they hold no readable JPEG frame of an allowed size.
  bool ReadHeader(CxFile& in);
  uint32_t Width() const;
  uint32_t Height() const;
  StoredSampling Sampling() const;
  uint8_t Orientation() const;  // from the EXIF block, 1 without one
  const std::vector<uint8_t>& Icc() const { return m_icc; }

  // Decodes the planes at held (HeldSampling of the same turn; halved
  // chroma on the grid of the turned picture, chroma_halving.h). False
  // when libjpeg gives up or memory runs out; planes are then empty. A file
  // cut short decodes as DecodeJpeg decodes it and says so.
  bool ReadPlanes(StoredSampling held, ImageTurn turn, JpegPlanes& planes);

 private:
  std::unique_ptr<JpegDecoder> m_decoder;
  std::vector<uint8_t> m_icc;
};

// Writes the planes turned as a JPEG at quality with the metadata blocks
// (when not null) and the planes' ICC profile, as the JPEG writer writes an
// image. False when the stream refuses bytes, libjpeg gives up or memory
// runs out.
bool EncodeJpegPlanes(CxFile& out, const JpegPlanes& planes, ImageTurn turn, int quality,
                      const MetadataBlocks* metadata);
