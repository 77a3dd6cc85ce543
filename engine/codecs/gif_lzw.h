#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The variable-length-code LZW decoder of GIF image data (GIF89a, appendix
// F), fed one data sub-block at a time. It writes one palette index a byte
// into rows given in the order the data holds them (interlaced rows in their
// passes), and stops at the end code, when every row is full, or at the
// first code that names no entry of the table yet: a damaged frame keeps the
// pixels decoded before the damage, as browsers show it. Pure: no
// allocation, no reads past the bytes it is given.
class GifLzwDecoder {
 public:
  // Why decoding stopped, or that it goes on.
  enum class State {
    kDecoding,  // wants more data
    kFull,      // every pixel decoded
    kEndCode,   // the end code came before every pixel was decoded
    kBadCode,   // a code past the table
  };

  // minCodeSize as stored before the data (at most 8); rows holds height
  // pointers to rows of width bytes, which must outlive the decoder.
  GifLzwDecoder(uint8_t minCodeSize, uint8_t* const* rows, uint32_t width, uint32_t height);

  // Decodes the codes in one sub-block; returns the state after it.
  State Feed(const uint8_t* data, size_t size);
  State GetState() const { return m_state; }
  // Indices written so far, from the first row's start in data order.
  size_t Written() const { return m_written; }

 private:
  static constexpr int kMaxCodeBits = 12;
  static constexpr uint32_t kTableSize = 1u << kMaxCodeBits;
  static constexpr uint16_t kNoCode = 0xFFFF;

  void Reset();
  void Code(uint16_t code);
  // Writes the string of table entry code, as much of it as there is room for.
  void Emit(uint16_t code);

  uint8_t* const* m_rows;
  uint32_t m_width;
  size_t m_pixels;
  size_t m_written = 0;
  State m_state = State::kDecoding;

  uint16_t m_clear;
  uint16_t m_end;
  int m_minBits;
  int m_bits = 0;       // width of the next code
  uint16_t m_next = 0;  // the entry the next code adds
  uint16_t m_previous = kNoCode;
  uint32_t m_accumulator = 0;  // bits read but not yet used, lowest first
  int m_held = 0;              // how many

  // Entry i is the string of entry m_prefix[i] followed by m_suffix[i]; the
  // roots (below the clear code) are their own index. m_length counts the
  // indices of each string, m_first is its first index.
  std::array<uint16_t, kTableSize> m_prefix{};
  std::array<uint8_t, kTableSize> m_suffix{};
  std::array<uint8_t, kTableSize> m_first{};
  std::array<uint16_t, kTableSize> m_length{};
};
