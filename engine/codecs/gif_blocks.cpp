/*
 * Walks GIF data block by block, without decoding pixels, to count, locate and cut out frames. One
 * position moves forward through the data: the kind of the block there is read, its length is
 * worked out, and the position moves only if the whole block lies within the data. A length of 0
 * stands for malformed and ends the walk. Locating a frame records only offsets and facts; cutting
 * it out later copies the shared header, the frame's blocks and a trailer, and leaves the walker
 * unchanged.
 */
#include "codecs/gif_blocks.h"

#include <cstring>

#include "byte_order.h"

namespace {

// GIF89a, section 18: logical screen descriptor after the 6-byte header.
constexpr size_t kScreenEnd = 13;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

// Bytes of a colour table whose packed field has bit 7 set and size n in its
// low three bits: 3 x 2^(n+1).
size_t ColourTableBytes(uint8_t packed) {
  // A packed field of 0xF7 gives 3 << 8 = 768 bytes, 0x80 gives 6, and a clear bit 7 means no
  // table.
  return (packed & 0x80) ? size_t{3} << ((packed & 7) + 1) : 0;
}

}  // namespace

bool HasGifSignature(const uint8_t* data, size_t size) {
  return size >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
         (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

GifBlockWalker::GifBlockWalker(const uint8_t* data, size_t size) : m_data(data), m_size(size) {
  // m_valid stays false, so KindAt answers Unknown everywhere and every walk ends at once.
  if (size < kScreenEnd) return;
  m_screenWidth = LoadLe16(data + 6);
  m_screenHeight = LoadLe16(data + 8);
  m_headerBytes = kScreenEnd + ColourTableBytes(data[10]);
  m_valid = m_headerBytes <= size;
  m_pos = m_headerBytes;
}

GifBlockWalker::Block GifBlockWalker::KindAt(size_t pos) const {
  if (!m_valid || pos >= m_size) return Block::Unknown;
  switch (m_data[pos]) {
    case kImageSeparator: return Block::Image;
    case kTrailer: return Block::Trailer;
    case kExtensionIntroducer: break;
    default: return Block::Unknown;
  }
  if (pos + 1 >= m_size) return Block::Unknown;
  switch (m_data[pos + 1]) {
    case 0x01: return Block::PlainText;
    case 0xF9: return Block::GraphicControl;
    case 0xFE: return Block::Comment;
    case 0xFF: return Block::Application;
    default: return Block::Unknown;
  }
}

size_t GifBlockWalker::SubBlocksLength(size_t pos) const {
  // Each sub-block is a length byte L and L bytes; a zero length ends the
  // chain and is counted.
  size_t p = pos;
  // The bytes 03 a b c 00 give 4 + 1 = 5. A length that runs past the data ends the loop, and 0 is
  // then unambiguous, since even an empty chain takes one byte.
  while (p < m_size) {
    const size_t length = m_data[p];
    p += 1 + length;
    if (length == 0) return p - pos;
  }
  return 0;
}

size_t GifBlockWalker::LengthAt(size_t pos, Block kind) const {
  // The bytes before the sub-block chain. A graphic control extension is counted whole, with its
  // terminator; an image has 10 descriptor bytes, its local colour table and the LZW code size
  // byte.
  size_t fixed = 0;
  switch (kind) {
    case Block::GraphicControl: fixed = 8; break;
    case Block::Comment: fixed = 2; break;
    case Block::Application: fixed = 14; break;
    case Block::PlainText: fixed = 15; break;
    case Block::Image:
      // The packed field of the image descriptor is at offset 9.
      if (pos + 9 >= m_size) return 0;
      fixed = 11 + ColourTableBytes(m_data[pos + 9]);
      break;
    case Block::Trailer: fixed = 1; break;
    case Block::Unknown: return 0;
  }
  // Compared by subtraction so that no sum can overflow. pos is below m_size here, because KindAt
  // named a block at it.
  if (fixed > m_size - pos) return 0;
  size_t length = fixed;
  if (kind != Block::GraphicControl && kind != Block::Trailer) {
    const size_t chain = SubBlocksLength(pos + fixed);
    if (chain == 0) return 0;
    length += chain;
  }
  return length <= m_size - pos ? length : 0;
}

bool GifBlockWalker::StepOver(Block kind) {
  const size_t length = LengthAt(m_pos, kind);
  if (length == 0) return false;
  m_pos += length;
  return true;
}

bool GifBlockWalker::SkipApplicationAndComments() {
  for (;;) {
    const Block kind = KindAt(m_pos);
    if (kind == Block::Trailer || kind == Block::Unknown) return false;
    if (kind != Block::Application && kind != Block::Comment) return true;
    if (!StepOver(kind)) return false;
  }
}

// A further graphic control extension on the way is stepped over too and stays part of the same
// frame.
bool GifBlockWalker::StepToImageOrText() {
  for (;;) {
    const Block kind = KindAt(m_pos);
    if (kind == Block::Image || kind == Block::PlainText) return true;
    if (kind == Block::Trailer || kind == Block::Unknown) return false;
    if (!StepOver(kind)) return false;
  }
}

bool GifBlockWalker::SkipFrame() {
  if (!SkipApplicationAndComments()) return false;
  if (KindAt(m_pos) == Block::GraphicControl && !StepToImageOrText()) return false;
  // The position is now at an image or a plain text extension, either of which completes a frame.
  return StepOver(KindAt(m_pos));
}

bool GifBlockWalker::LocateFrame(GifFrameBlock& frame) {
  frame = GifFrameBlock{};
  if (!SkipApplicationAndComments()) return false;
  // Comments and application extensions before this point are left out of the frame; those after
  // its graphic control extension are kept.
  const size_t start = m_pos;
  if (KindAt(m_pos) == Block::GraphicControl) {
    // GIF89a, section 23: graphic control extension. Stepping over it first
    // makes sure its eight bytes lie within the data.
    if (LengthAt(m_pos, Block::GraphicControl) == 0) return false;
    frame.delay = LoadLe16(m_data + m_pos + 4);
    // The disposal method is in bits 2 to 4: a packed byte of 0x09 gives 2.
    frame.disposal = (m_data[m_pos + 3] >> 2) & 7;
    if (!StepToImageOrText()) return false;
  }
  const Block kind = KindAt(m_pos);
  // StepOver moves m_pos, so the descriptor's start is kept. Its fields are read only after the
  // step has shown that the block lies within the data.
  const size_t last = m_pos;
  if (!StepOver(kind)) return false;
  if (kind == Block::Image) {
    // GIF89a, section 20: image descriptor.
    frame.hasImage = true;
    frame.left = LoadLe16(m_data + last + 1);
    frame.top = LoadLe16(m_data + last + 3);
    frame.width = LoadLe16(m_data + last + 5);
    frame.height = LoadLe16(m_data + last + 7);
    // In the cut-out the header is followed directly by the frame's blocks. With a 781-byte header
    // and an 8-byte graphic control extension just before the descriptor, this is 789.
    frame.descriptorOffset = m_headerBytes + (last - start);
  }
  frame.sourceBegin = start;
  frame.sourceEnd = m_pos;
  return true;
}

void GifBlockWalker::CutOut(GifFrameBlock& frame) const {
  frame.bytes.clear();
  if (!m_valid || frame.sourceBegin > frame.sourceEnd || frame.sourceEnd > m_size) return;
  const size_t frameBytes = frame.sourceEnd - frame.sourceBegin;
  frame.bytes.resize(m_headerBytes + frameBytes + 1);
  std::memcpy(frame.bytes.data(), m_data, m_headerBytes);
  std::memcpy(frame.bytes.data() + m_headerBytes, m_data + frame.sourceBegin, frameBytes);
  frame.bytes.back() = kTrailer;
}

int GifBlockWalker::CountFrames(int most) {
  // Counting leaves the position after the last frame counted or where the walk failed, so Rewind
  // is needed before frames are located again.
  Rewind();
  int count = 0;
  while (count < most && SkipFrame()) ++count;
  return count;
}

void PlaceFrameAtOrigin(GifFrameBlock& frame) {
  // The five bytes cover the separator and both offset fields. A frame located but not yet cut out
  // has no bytes and is left alone.
  if (!frame.hasImage || frame.descriptorOffset + 5 > frame.bytes.size()) return;
  uint8_t* bytes = frame.bytes.data();
  StoreLe16(bytes + 6, static_cast<uint16_t>(frame.width));
  StoreLe16(bytes + 8, static_cast<uint16_t>(frame.height));
  // Only the bytes change: frame.left and frame.top still tell where the frame belongs on the
  // animation's screen.
  StoreLe16(bytes + frame.descriptorOffset + 1, 0);
  StoreLe16(bytes + frame.descriptorOffset + 3, 0);
}
