#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image/image_rows.h"

// The rows of a picture as a decoder delivers them, read from the file a
// band at a time while they are asked for, top to bottom (codec.h,
// DecodeRows): a conversion that keeps the picture's shape then never holds
// the whole frame. Rows are asked for in order; a row above the band
// already passed, or any row after a decoding error, comes out blank and
// Failed() says why. The source stream stays open and unchanged while the
// rows are read; one reader, one thread.
class DecodedRows : public ImageRows {
 public:
  using ImageRows::ImageRows;

  // Whether decoding failed on the way, and why.
  bool Failed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }
  // Whether the file ended before its picture did, the rest made up as the
  // frame decoder makes it up (CxImage::IsIncomplete); known once the last
  // row has been read.
  bool Incomplete() const { return m_incomplete; }

 protected:
  void Fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
  }
  void SetIncomplete(bool incomplete) { m_incomplete = incomplete; }

 private:
  std::string m_error;
  bool m_incomplete = false;
};

// Decoded rows read one at a time into one row (and alpha row) buffer, for
// decoders that deliver a row a call: ReadNext decodes the next row, in
// order from the top, or fails through Fail.
class RowByRowSource : public DecodedRows {
 public:
  // rowBytes: a row at the depth of facts; an alpha row when facts has
  // an alpha plane. May throw std::bad_alloc.
  RowByRowSource(const CxImage& facts, uint32_t width, uint32_t height, size_t rowBytes);

  const uint8_t* Row(uint32_t y) final;
  const uint8_t* AlphaRow(uint32_t y) final;
  uint32_t RowsTogether(uint32_t /*y*/) const final { return 1; }

 protected:
  // Decodes row y (the one after the last) into row and alpha (null
  // without an alpha plane); false, having called Fail, on an error.
  virtual bool ReadNext(uint32_t y, uint8_t* row, uint8_t* alpha) = 0;

 private:
  std::vector<uint8_t> m_row;
  std::vector<uint8_t> m_alpha;
  uint32_t m_next = 0;  // the row read next
};
