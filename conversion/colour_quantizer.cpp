/*
 * Reduces the colours of a bitmap to a small palette with an octree. ProcessImage feeds each pixel
 * to AddColour and calls ReduceTree as soon as the leaves exceed the limit, so the tree shrinks
 * while it is being filled. SetColorTable then reads the averages out of the leaves. Nothing
 * resets the tree, so a second image adds to the colours of the first.
 */
#include "colour_quantizer.h"

#include <algorithm>
#include <cstring>

CColourQuantizer::CColourQuantizer(uint32_t maxColours, uint32_t colourBits)
    : m_colourBits(std::min(colourBits, kMaxBits)), m_leafLimit(std::max(maxColours, 16u)) {}

CColourQuantizer::~CColourQuantizer() = default;

// Inner nodes go to the head of their level's list, so ReduceTree meets the newest first. Leaves
// are counted instead and never listed.
std::unique_ptr<CColourQuantizer::Node> CColourQuantizer::CreateNode(uint32_t level) {
  auto node = std::make_unique<Node>();
  if (level == m_colourBits) {
    node->isLeaf = true;
    ++m_leafCount;
  } else {
    node->nextReducible = m_reducible[level];
    m_reducible[level] = node.get();
  }
  return node;
}

void CColourQuantizer::AddColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  if (!m_root) m_root = CreateNode(0);
  Node* node = m_root.get();
  // The walk also stops at a folded leaf, which takes in later colours of that branch. Red 200,
  // green 100, blue 50 goes to child 4 at level 0 (top bits 1, 0, 0) and to child 6 at level 1
  // (bits 1, 1, 0).
  for (uint32_t level = 0; !node->isLeaf; ++level) {
    const int shift = 7 - static_cast<int>(level);
    const size_t index = static_cast<size_t>((((red >> shift) & 1) << 2) |
                                             (((green >> shift) & 1) << 1) | ((blue >> shift) & 1));
    std::unique_ptr<Node>& child = node->children[index];
    if (!child) child = CreateNode(level + 1);
    node = child.get();
  }
  ++node->pixelCount;
  node->redSum += red;
  node->greenSum += green;
  node->blueSum += blue;
  node->alphaSum += alpha;
}

bool CColourQuantizer::ReduceTree() {
  // Nodes at level m_colourBits are leaves, so the search starts one level above. In the deepest
  // level with a listed node all children are leaves, as an inner child would be listed deeper;
  // deleting them leaves no dangling list pointer.
  uint32_t level = m_colourBits > 0 ? m_colourBits - 1 : 0;
  while (level > 0 && !m_reducible[level]) --level;
  Node* node = m_reducible[level];
  if (!node) return false;
  m_reducible[level] = node->nextReducible;
  node->nextReducible = nullptr;

  uint32_t folded = 0;
  for (std::unique_ptr<Node>& child : node->children) {
    if (!child) continue;
    node->pixelCount += child->pixelCount;
    node->redSum += child->redSum;
    node->greenSum += child->greenSum;
    node->blueSum += child->blueSum;
    node->alphaSum += child->alphaSum;
    child.reset();
    ++folded;
  }
  node->isLeaf = true;
  // Three folded children become one leaf, so the count falls by 2. A listed node has at least one
  // child, because AddColour creates one right after it, so folded - 1 does not wrap.
  m_leafCount -= folded - 1;
  return true;
}

bool CColourQuantizer::ProcessImage(const uint8_t* dib, size_t dibSize) {
  BitmapInfoHeader head;
  if (!dib || dibSize < sizeof head) return false;
  std::memcpy(&head, dib, sizeof head);
  const uint32_t bpp = head.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  if (head.biWidth <= 0 || head.biHeight == 0) return false;

  const uint64_t width = static_cast<uint64_t>(head.biWidth);
  // Widened before negating, since the lowest 32-bit value has no positive counterpart. Row order
  // does not matter for collecting colours, so top-down bitmaps need nothing more.
  const uint64_t height = static_cast<uint64_t>(
      head.biHeight < 0 ? -static_cast<int64_t>(head.biHeight) : head.biHeight);
  // The header's count is taken as it is: the engine stores exactly that many entries.
  const uint64_t paletteSize = bpp <= 8 ? head.biClrUsed : 0;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes.
  const uint64_t stride = (width * bpp + 31) / 32 * 4;
  const uint64_t paletteOffset = head.biSize;
  const uint64_t bitsOffset = paletteOffset + paletteSize * sizeof(RgbQuad);
  // The offset is checked before the subtraction, which would wrap otherwise, and dividing by
  // stride avoids an overflow in height * stride.
  if (head.biSize < sizeof head || paletteSize > 256 || bitsOffset > dibSize ||
      (dibSize - bitsOffset) / stride < height)
    return false;

  const uint8_t* palette = dib + paletteOffset;
  const uint8_t* bits = dib + bitsOffset;
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + y * stride;
    for (uint64_t x = 0; x < width; ++x) {
      if (bpp == 24) {
        const uint8_t* p = row + 3 * x;
        AddColour(p[2], p[1], p[0], 0);
      } else {
        // Most significant bits first within a byte.
        const uint64_t bit = x * bpp;
        // For 4 bits and x = 3, bit is 12 and the shift 8 - 4 - 4 = 0: the low half of byte 1.
        const uint32_t shift = static_cast<uint32_t>(8 - bpp - bit % 8);
        const uint32_t index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
        if (index >= paletteSize) continue;
        const uint8_t* entry = palette + 4 * index;  // blue, green, red, reserved
        AddColour(entry[2], entry[1], entry[0], entry[3]);
      }
      // Folding a node with a single child leaves the count unchanged, so one call may not be
      // enough.
      while (m_leafCount > m_leafLimit)
        if (!ReduceTree()) break;
    }
  }
  return true;
}

// The write position is passed down and returned through the recursion; once the palette is full,
// further leaves are skipped.
size_t CColourQuantizer::WriteLeaves(const Node& node, std::span<RgbQuad> palette, size_t next) {
  if (node.isLeaf) {
    // Every leaf holds at least the pixel that created it.
    if (next < palette.size()) {
      RgbQuad& entry = palette[next];
      entry.rgbRed = static_cast<uint8_t>(node.redSum / node.pixelCount);
      entry.rgbGreen = static_cast<uint8_t>(node.greenSum / node.pixelCount);
      entry.rgbBlue = static_cast<uint8_t>(node.blueSum / node.pixelCount);
      entry.rgbReserved = static_cast<uint8_t>(node.alphaSum / node.pixelCount);
      ++next;
    }
    return next;
  }
  for (const std::unique_ptr<Node>& child : node.children)
    if (child) next = WriteLeaves(*child, palette, next);
  return next;
}

size_t CColourQuantizer::SetColorTable(std::span<RgbQuad> palette) const {
  return m_root ? WriteLeaves(*m_root, palette, 0) : 0;
}
