#pragma once

// Huffman tables fitted to every JPEG we write, without a second pass over
// the image. libjpeg fits its tables by keeping every quantised coefficient
// of the image until the end (tens of megabytes for a photo); instead our
// own entropy encoder takes libjpeg's place for the scan: it keeps each
// block's symbols in a compact store (one byte a symbol, the extra bits
// packed apart) while counting them, fits the tables at the end and writes
// the scan with them. The file equals what libjpeg writes with
// optimize_coding for the same pixels and settings.
//
// The entropy module is installed through libjpeg's internal interface
// (jpegint.h: cinfo->entropy, struct jpeg_entropy_encoder), which has kept
// its form since libjpeg 6b and is installed with libjpeg-turbo's headers;
// the public interface has no way to see the coefficients.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/jpeg_glue.h"
// After jpeglib.h (jpeg_glue.h): the module interfaces.
#include <jpegint.h>

#include "codecs/jpeg_huffman_table.h"
#include "codecs/jpeg_table_segments.h"

// Elements appended in chunks, so that growing never copies nor needs the
// old and the new room at once.
template <typename T>
class ChunkedStore {
 public:
  struct Chunk {
    std::unique_ptr<T[]> data;
    size_t used = 0;
  };

  // Room for n elements from Next() on; false when memory ran out.
  bool MakeRoom(size_t n) noexcept { return static_cast<size_t>(m_end - m_next) >= n || Grow(n); }
  T* Next() const { return m_next; }
  void MoveTo(T* next) { m_next = next; }
  // The chunks with what they hold.
  const std::vector<Chunk>& Chunks() {
    if (!m_chunks.empty()) m_chunks.back().used = static_cast<size_t>(m_next - m_begin);
    return m_chunks;
  }
  uint64_t Bytes() const { return m_allocated * sizeof(T); }

 private:
  bool Grow(size_t n) noexcept;

  std::vector<Chunk> m_chunks;
  T* m_begin = nullptr;  // the last chunk's
  T* m_next = nullptr;
  T* m_end = nullptr;
  uint64_t m_allocated = 0;  // elements
};

// Our entropy encoder of one compression; its place must outlive it.
struct JpegFittedEntropy {
  jpeg_entropy_encoder pub{};  // first, so that cinfo->entropy converts back to this

  // Per block of an MCU: its component and table slots.
  std::array<int, C_MAX_BLOCKS_IN_MCU> component{};
  std::array<int, C_MAX_BLOCKS_IN_MCU> dcSlot{};
  std::array<int, C_MAX_BLOCKS_IN_MCU> acSlot{};
  int blocksInMcu = 0;
  std::array<int, MAX_COMPS_IN_SCAN> lastDc{};
  uint64_t mcus = 0;

  std::array<HuffmanCounts, kHuffmanSlots> counts{};
  // Each block: its DC size, its AC symbols and an end: the end-of-block
  // symbol, or kJpegBlockFull when the last coefficient is not zero.
  ChunkedStore<uint8_t> symbols;
  // The extra bits of the symbols, most significant first, 32 a word.
  ChunkedStore<uint32_t> extraBits;
  uint64_t pendingBits = 0;  // fewer than 32 at the bottom
  int pendingCount = 0;
};

// Replaces the entropy encoder of c, which jpeg_start_compress has started
// as a single scan of all components with Huffman coding and no restarts.
// Runs in the caller's setjmp scope: a failure (out of memory) jumps there.
void InstallFittedEntropy(j_compress_ptr c, JpegFittedEntropy& entropy);

// The symbols' share of JpegEncoderBytes for a file expected at fileBytes
// (ExpectedJpegBytes).
uint64_t ExpectedSymbolBytes(uint64_t fileBytes);

// After jpeg_finish_compress: the file from what libjpeg wrote (headers
// with the standard tables, an empty scan, the end) into out, with the
// tables fitted to the symbols and the scan coded with them. False when the
// headers are not what libjpeg writes, or out of memory.
bool AssembleFittedJpeg(JpegFittedEntropy& entropy, const std::vector<uint8_t>& headers,
                        std::vector<uint8_t>& out) noexcept;
