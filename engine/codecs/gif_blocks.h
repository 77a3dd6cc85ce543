#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A walk over the blocks of GIF87a / GIF89a data held in memory, and the
// cutting of an animation into one stand-alone GIF per frame, for players
// that decode each frame on its own. Pure: no decoding, no allocation beyond
// the extracted frame, and no read past the data's end; a block whose length
// cannot be told, or whose end lies past the data, ends the walk as
// malformed.

// True when the data begins "GIF87a" or "GIF89a".
bool HasGifSignature(const uint8_t* data, size_t size);

// One frame of an animation, found and cut out.
struct GifFrameBlock {
  // Where the frame's blocks lie in the source: its graphic control
  // extension and what follows it up to and including the image descriptor
  // with its data, or a plain text extension.
  size_t sourceBegin = 0;
  size_t sourceEnd = 0;
  // The frame cut out as a stand-alone GIF: header, logical screen
  // descriptor and global colour table of the source, the frame's blocks,
  // then the trailer 0x3B.
  std::vector<uint8_t> bytes;
  bool hasImage = false;        // an image descriptor (not a plain text extension)
  size_t descriptorOffset = 0;  // of the image descriptor within bytes, when hasImage
  // From the image descriptor (0 for plain text).
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  // From the graphic control extension: hundredths of a second, -1 without
  // one; disposal method 0 without one.
  int32_t delay = -1;
  int32_t disposal = 0;
};

class GifBlockWalker {
 public:
  // The data is borrowed and must outlive the walker. Data shorter than its
  // header, logical screen descriptor and global colour table has no frames.
  GifBlockWalker(const uint8_t* data, size_t size);

  uint32_t ScreenWidth() const { return m_screenWidth; }
  uint32_t ScreenHeight() const { return m_screenHeight; }
  // 13 + the global colour table's bytes.
  size_t HeaderBytes() const { return m_headerBytes; }

  // Back to the first block after the global colour table.
  void Rewind() { m_pos = m_headerBytes; }

  // Steps over the next frame; false (the position undefined) at the
  // trailer, an unknown block or malformed data.
  bool SkipFrame();
  // Finds the next frame: its facts and its place, without its bytes; false
  // as SkipFrame.
  bool LocateFrame(GifFrameBlock& frame);
  // Fills the bytes of a frame located in this data. Reads the data only, so
  // frames may be cut out on several threads at once.
  void CutOut(GifFrameBlock& frame) const;
  // Locates the next frame and cuts it out; false as SkipFrame.
  bool ExtractFrame(GifFrameBlock& frame) {
    if (!LocateFrame(frame)) return false;
    CutOut(frame);
    return true;
  }

  // Rewinds and counts the frames, up to most.
  int CountFrames(int most);

 private:
  enum class Block { PlainText, GraphicControl, Comment, Application, Image, Trailer, Unknown };

  Block KindAt(size_t pos) const;
  // Bytes of the block at pos through the end of its data, or 0 when that
  // cannot be told or its end lies past the data.
  size_t LengthAt(size_t pos, Block kind) const;
  size_t SubBlocksLength(size_t pos) const;
  bool StepOver(Block kind);
  // Steps over application and comment extensions; false at a trailer or
  // unknown block, or when a step fails.
  bool SkipApplicationAndComments();
  // After a graphic control extension: steps over every extension up to an
  // image descriptor or plain text extension.
  bool StepToImageOrText();

  const uint8_t* m_data;
  size_t m_size;
  uint32_t m_screenWidth = 0;
  uint32_t m_screenHeight = 0;
  size_t m_headerBytes = 0;
  bool m_valid = false;
  size_t m_pos = 0;
};

// Rewrites an extracted frame so that its logical screen is the frame's own
// size and the frame sits at (0, 0): a decoder then gives exactly the frame's
// pixels, whatever the animation's screen size. No change without an image.
void PlaceFrameAtOrigin(GifFrameBlock& frame);
