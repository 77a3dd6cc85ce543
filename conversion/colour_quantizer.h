#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "image/dib_types.h"

// Octree colour quantiser. Colours are added one pixel at a time into a tree
// of colourBits levels below the root (child index from one bit of red, green
// and blue per level); whenever the tree holds more leaves than the working
// limit, the most recently created node of the deepest reducible level is
// folded into a leaf, so memory stays bounded whatever the image size.
class CColourQuantizer {
 public:
  // colourBits is capped at 8; the working limit is maxColours, at least 16.
  CColourQuantizer(uint32_t maxColours, uint32_t colourBits);
  ~CColourQuantizer();
  CColourQuantizer(const CColourQuantizer&) = delete;
  CColourQuantizer& operator=(const CColourQuantizer&) = delete;

  // Adds every pixel of a packed device-independent bitmap (40-byte header,
  // palette, rows padded to 4 bytes) of dibSize bytes. Palette colours carry
  // their reserved byte as alpha; 24-bit pixels have alpha 0. False, adding
  // nothing, for depths other than 1, 4, 8 and 24 or a block too short for
  // its header; pixels whose index lies outside the palette add nothing.
  bool ProcessImage(const uint8_t* dib, size_t dibSize);

  // Writes one entry per leaf, depth first with children in index order, each
  // the average of its pixels; returns the number written (at most the size
  // of palette). Entries after the last leaf are left as they are.
  size_t SetColorTable(std::span<RgbQuad> palette) const;

  uint32_t GetLeafCount() const { return m_leafCount; }

 private:
  struct Node {
    bool isLeaf = false;
    uint32_t pixelCount = 0;
    // 64-bit: 32-bit sums would overflow past 16.8 million pixels in one leaf.
    uint64_t redSum = 0;
    uint64_t greenSum = 0;
    uint64_t blueSum = 0;
    uint64_t alphaSum = 0;
    std::array<std::unique_ptr<Node>, 8> children;
    Node* nextReducible = nullptr;  // next node in its level's reducible list
  };
  static constexpr uint32_t kMaxBits = 8;

  void AddColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  std::unique_ptr<Node> CreateNode(uint32_t level);
  // Folds one node into a leaf; false when no node is left to fold.
  bool ReduceTree();
  static size_t WriteLeaves(const Node& node, std::span<RgbQuad> palette, size_t next);

  uint32_t m_colourBits;
  std::unique_ptr<Node> m_root;
  uint32_t m_leafCount = 0;
  std::array<Node*, kMaxBits + 1> m_reducible{};  // list heads per level, 0..colourBits
  uint32_t m_leafLimit;
};
