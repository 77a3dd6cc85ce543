#pragma once

#include <cstdint>
#include <string>

#include "image/cx_image.h"

// The GIF codec as an object: decodes one frame together with the facts of
// the whole animation, and encodes a table of frames into one animated GIF.
class CxImageGIF : public CxImage {
 public:
  CxImageGIF() : CxImage(kFormatGif) {}

  using CxImage::Decode;
  // Decodes the frame selected by GetFrame() and reads the animation's
  // comment, loop count and the frame's disposal method.
  bool Decode(CxFile& stream);

  // Encodes count frames (at most 512) into one GIF89a file:
  // - logical screen: the bounding box of every frame's offset plus size;
  // - a NETSCAPE2.0 application extension with GetLoops() when it is >= 0;
  // - a comment extension with GetComment() when it is not empty;
  // - per frame a graphic control extension with its delay, its transparent
  //   index, and its disposal method (the frame's own, or this object's
  //   GetDisposalMethod() when the frame has none), and its offsets.
  // Palette frames keep their palettes: with localColorMaps every frame gets a
  // local colour table; without, frames whose palette equals the first
  // frame's use the global table and any other frame still gets its own, so
  // no colour is lost. 24-bit frames are quantised (one shared palette
  // without localColorMaps, one per frame with), pixels with alpha below 128,
  // or equal to the transparent colour when the transparent index is >= 0,
  // becoming transparent.
  bool Encode(CxFile& stream, CxImage* const* frames, int count, bool localColorMaps);

  const std::string& GetComment() const { return m_comment; }
  void SetComment(std::string comment) { m_comment = std::move(comment); }
  // NETSCAPE2.0 loop count: 0 loops forever; -1 when the file has none.
  int32_t GetLoops() const { return m_loops; }
  void SetLoops(int32_t loops) { m_loops = loops; }

 private:
  std::string m_comment;
  int32_t m_loops = -1;
};
