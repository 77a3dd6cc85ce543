#pragma once

#include <cstdint>
#include <string>
#include <utility>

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
