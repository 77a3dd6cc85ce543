#include "codecs/jpeg_fitted_entropy.h"

#include <algorithm>
#include <bit>
#include <new>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "codecs/jpeg_scan_bits.h"

namespace {

// Ends a block whose last coefficient is not zero, which has no
// end-of-block symbol. Never a symbol: AC sizes stop at 10 bits.
constexpr uint8_t kBlockFull = 0x0F;
constexpr uint8_t kEndOfBlock = 0x00;
constexpr uint8_t kSixteenZeros = 0xF0;
// Largest magnitude categories of 8-bit samples (F.1.2.1, F.1.2.2), as
// libjpeg checks them.
constexpr int kMaxDcSize = 11;
constexpr int kMaxAcSize = 10;
// The most a block stores: a DC size, 63 AC symbols and the end; 11 + 63 x
// 10 extra bits,
constexpr size_t kMaxBlockSymbols = 65;
// and one more word, which BitPacker writes ahead.
constexpr size_t kMaxBlockWords = (kMaxDcSize + 63 * kMaxAcSize) / 32 + 2;

constexpr size_t kFirstChunkBytes = size_t{1} << 16;
constexpr size_t kLargestChunkBytes = size_t{1} << 20;

// The natural position of each coefficient in zigzag order.
constexpr std::array<uint8_t, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The zigzag index of each natural position.
constexpr std::array<uint8_t, 64> kZigzagIndex = [] {
  std::array<uint8_t, 64> index{};
  for (size_t k = 0; k < 64; ++k) index[kNaturalOrder[k]] = static_cast<uint8_t>(k);
  return index;
}();

// Extra bits go out 32 at a time, without a branch: a word is stored at
// every call (one word past the last complete one must be writable) and
// the position moves when it is complete.
struct BitPacker {
  uint64_t pending;
  int count;  // bits at the bottom of pending, fewer than 32 between calls
  uint32_t* word;

  void Put(uint32_t bits, int n) {
    pending = (pending << n) | bits;
    count += n;
    *word = static_cast<uint32_t>(pending >> (count & 31));
    word += count >> 5;
    count &= 31;
  }
};

// Bit k set when the coefficient at natural position k is not zero.
inline uint64_t NonzeroMask(const JCOEF* block) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i zero = _mm_setzero_si128();
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
    // Saturation keeps every non-zero coefficient non-zero.
    const __m128i packed = _mm_packs_epi16(low, high);
    const auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(packed, zero)));
    mask |= uint64_t{~zeros & 0xFFFFu} << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) mask |= uint64_t{block[k] != 0} << k;
  return mask;
#endif
}

// For each row of a block and each mask of its 8 coefficients, the
// mask of their zigzag positions: a block's mask is turned by 8 look-ups,
// without a branch.
using ZigzagRows = std::array<std::array<uint64_t, 256>, 8>;
constexpr ZigzagRows kZigzagRows = [] {
  ZigzagRows rows{};
  for (size_t row = 0; row < 8; ++row)
    for (size_t bits = 0; bits < 256; ++bits)
      for (size_t column = 0; column < 8; ++column)
        if (bits >> column & 1) rows[row][bits] |= uint64_t{1} << kZigzagIndex[8 * row + column];
  return rows;
}();

// The mask in zigzag order, without the DC coefficient.
inline uint64_t ZigzagAcMask(uint64_t natural) {
  uint64_t zigzag = 0;
  for (size_t row = 0; row < 8; ++row) zigzag |= kZigzagRows[row][natural >> (8 * row) & 0xFF];
  return zigzag & ~uint64_t{1};
}

// The magnitude category of v (F.1.2.1) and its extra bits: v, or v - 1
// when negative. Without branches: the signs are random.
inline int SizeOf(int v) {
  const auto magnitude = static_cast<unsigned>(v < 0 ? -v : v);
  return std::bit_width(magnitude);
}
inline uint32_t ExtraBitsOf(int v, int size) {
  return static_cast<uint32_t>(v + (v >> 31)) & ((1u << size) - 1);
}

// Stores one block and counts its symbols (F.1.2); false when a
// coefficient is out of range.
inline bool StoreBlock(const JCOEF* block, int& lastDc, HuffmanCounts& dcCounts,
                       HuffmanCounts& acCounts, uint8_t*& symbols, BitPacker& bits) {
  const int diff = block[0] - lastDc;
  lastDc = block[0];
  const int dcSize = SizeOf(diff);
  if (dcSize > kMaxDcSize) return false;
  *symbols++ = static_cast<uint8_t>(dcSize);
  ++dcCounts[static_cast<size_t>(dcSize)];
  bits.Put(ExtraBitsOf(diff, dcSize), dcSize);

  uint64_t nonzero = ZigzagAcMask(NonzeroMask(block));
  int last = 0;
  unsigned magnitudes = 0;  // all of them or-ed, to check their range once
  while (nonzero) {
    const int k = __builtin_ctzll(nonzero);
    nonzero &= nonzero - 1;
    int run = k - last - 1;
    last = k;
    for (; run > 15; run -= 16) {
      *symbols++ = kSixteenZeros;
      ++acCounts[kSixteenZeros];
    }
    const int v = block[kNaturalOrder[static_cast<size_t>(k)]];
    const int size = SizeOf(v);
    magnitudes |= static_cast<unsigned>(v < 0 ? -v : v);
    const auto rs = static_cast<uint8_t>((run << 4) | size);
    *symbols++ = rs;
    ++acCounts[rs];
    bits.Put(ExtraBitsOf(v, size), size);
  }
  if (magnitudes >> kMaxAcSize) return false;
  if (last < 63) {
    *symbols++ = kEndOfBlock;
    ++acCounts[kEndOfBlock];
  } else {
    *symbols++ = kBlockFull;
  }
  return true;
}

// Stores an MCU's blocks; the reason when it cannot.
const char* StoreMcu(JpegFittedEntropy& e, JBLOCKROW* data) noexcept {
  for (int b = 0; b < e.blocksInMcu; ++b) {
    if (!e.symbols.MakeRoom(kMaxBlockSymbols) || !e.extraBits.MakeRoom(kMaxBlockWords))
      return "out of memory for the JPEG's symbols";
    const auto at = static_cast<size_t>(b);
    uint8_t* symbols = e.symbols.Next();
    BitPacker bits{e.pendingBits, e.pendingCount, e.extraBits.Next()};
    if (!StoreBlock(data[b][0], e.lastDc[static_cast<size_t>(e.component[at])],
                    e.counts[static_cast<size_t>(e.dcSlot[at])],
                    e.counts[static_cast<size_t>(e.acSlot[at])], symbols, bits))
      return "DCT coefficient out of range";
    e.symbols.MoveTo(symbols);
    e.extraBits.MoveTo(bits.word);
    e.pendingBits = bits.pending;
    e.pendingCount = bits.count;
  }
  ++e.mcus;
  return nullptr;
}

JpegFittedEntropy& EntropyOf(j_compress_ptr c) {
  return *reinterpret_cast<JpegFittedEntropy*>(c->entropy);
}

void StartPass(j_compress_ptr c, boolean) { EntropyOf(c).lastDc.fill(0); }

boolean EncodeMcu(j_compress_ptr c, JBLOCKROW* data) {
  if (const char* failure = StoreMcu(EntropyOf(c), data))
    JpegFail(reinterpret_cast<j_common_ptr>(c), failure);
  return TRUE;
}

void FinishPass(j_compress_ptr c) {
  JpegFittedEntropy& e = EntropyOf(c);
  if (!e.extraBits.MakeRoom(1))
    JpegFail(reinterpret_cast<j_common_ptr>(c), "out of memory for the JPEG's symbols");
  if (e.pendingCount) {
    uint32_t* word = e.extraBits.Next();
    *word = static_cast<uint32_t>(e.pendingBits << (32 - e.pendingCount));
    e.extraBits.MoveTo(word + 1);
    e.pendingCount = 0;
  }
}

// Reads the extra bits back in the order they were stored.
class BitUnpacker {
 public:
  explicit BitUnpacker(const std::vector<ChunkedStore<uint32_t>::Chunk>& chunks)
      : m_chunks(chunks) {}

  uint32_t Get(int n) {
    if (m_count < n) {
      m_pending = (m_pending << 32) | NextWord();
      m_count += 32;
    }
    m_count -= n;
    return static_cast<uint32_t>(m_pending >> m_count) & ((1u << n) - 1);
  }

 private:
  uint32_t NextWord() {
    while (m_next == m_end) {
      if (m_chunk == m_chunks.size()) return 0;
      m_next = m_chunks[m_chunk].data.get();
      m_end = m_next + m_chunks[m_chunk].used;
      ++m_chunk;
    }
    return *m_next++;
  }

  const std::vector<ChunkedStore<uint32_t>::Chunk>& m_chunks;
  size_t m_chunk = 0;
  const uint32_t* m_next = nullptr;
  const uint32_t* m_end = nullptr;
  uint64_t m_pending = 0;
  int m_count = 0;
};

// Writes the stored blocks with the fitted codes, which take the bytes
// that ScanBytes counts; false when the store holds fewer blocks than were
// counted.
bool WriteScan(JpegFittedEntropy& e, const std::array<HuffmanEncoder, kHuffmanSlots>& encoders,
               ScanWriter::Cursor& out) {
  const std::vector<ChunkedStore<uint8_t>::Chunk>& chunks = e.symbols.Chunks();
  BitUnpacker bits(e.extraBits.Chunks());
  size_t chunk = 0;
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  int b = 0;
  for (uint64_t block = 0; block < e.mcus * static_cast<uint64_t>(e.blocksInMcu); ++block) {
    while (p == end) {
      if (chunk == chunks.size()) return false;
      p = chunks[chunk].data.get();
      end = p + chunks[chunk].used;
      ++chunk;
    }
    const auto at = static_cast<size_t>(b);
    const HuffmanEncoder& dc = encoders[static_cast<size_t>(e.dcSlot[at])];
    const HuffmanEncoder& ac = encoders[static_cast<size_t>(e.acSlot[at])];
    const int dcSize = *p++;
    out.Put((uint32_t{dc.code[dcSize]} << dcSize) | bits.Get(dcSize), dc.length[dcSize] + dcSize);
    for (;;) {
      const int rs = *p++;
      if (rs == kBlockFull) break;
      const int size = rs & 15;
      out.Put((uint32_t{ac.code[rs]} << size) | bits.Get(size), ac.length[rs] + size);
      if (rs == kEndOfBlock) break;
    }
    if (++b == e.blocksInMcu) b = 0;
  }
  return true;
}

// The scan's size in bytes before stuffing, from the counts and the codes.
uint64_t ScanBytes(const std::array<HuffmanCounts, kHuffmanSlots>& counts,
                   const std::array<HuffmanEncoder, kHuffmanSlots>& encoders) {
  uint64_t bits = 0;
  for (size_t slot = 0; slot < kHuffmanSlots; ++slot)
    for (size_t symbol = 0; symbol < 256; ++symbol)
      bits += counts[slot][symbol] *
              (encoders[slot].length[symbol] + (slot < kAcSlot ? symbol : symbol & 15));
  return (bits + 7) / 8;
}

}  // namespace

template <typename T>
bool ChunkedStore<T>::Grow(size_t n) noexcept {
  const size_t elements =
      std::max(n, std::clamp(static_cast<size_t>(m_allocated), kFirstChunkBytes / sizeof(T),
                             kLargestChunkBytes / sizeof(T)));
  try {
    m_chunks.reserve(m_chunks.size() + 1);
    std::unique_ptr<T[]> data(new T[elements]);
    if (!m_chunks.empty()) m_chunks.back().used = static_cast<size_t>(m_next - m_begin);
    m_begin = m_next = data.get();
    m_end = m_begin + elements;
    m_chunks.push_back({std::move(data), 0});
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_allocated += elements;
  return true;
}

template class ChunkedStore<uint8_t>;
template class ChunkedStore<uint32_t>;

void InstallFittedEntropy(j_compress_ptr c, JpegFittedEntropy& entropy) {
  // What jpeg_start_compress set up: one scan of all components, Huffman
  // coded with the standard tables.
  if (c->progressive_mode || c->arith_code || c->optimize_coding || c->restart_interval ||
      c->comps_in_scan != c->num_components || c->blocks_in_MCU > C_MAX_BLOCKS_IN_MCU)
    JpegFail(reinterpret_cast<j_common_ptr>(c), "encoding not supported by the fitted tables");
  entropy.blocksInMcu = c->blocks_in_MCU;
  for (int b = 0; b < c->blocks_in_MCU; ++b) {
    const auto at = static_cast<size_t>(b);
    const int inScan = c->MCU_membership[b];
    const jpeg_component_info* component = c->cur_comp_info[inScan];
    entropy.component[at] = inScan;
    entropy.dcSlot[at] = component->dc_tbl_no;
    entropy.acSlot[at] = kAcSlot + component->ac_tbl_no;
  }
  entropy.pub.start_pass = StartPass;
  entropy.pub.encode_mcu = EncodeMcu;
  entropy.pub.finish_pass = FinishPass;
  c->entropy = &entropy.pub;
}

uint64_t ExpectedSymbolBytes(uint64_t fileBytes) {
  // Photographs keep about 1.1 bytes a symbol, 2.6 times their file at
  // quality 85 and 1.8 times at 100; ExpectedJpegBytes is twice their file.
  return fileBytes * 3 / 2 + 2 * kFirstChunkBytes;
}

bool AssembleFittedJpeg(JpegFittedEntropy& entropy, const std::vector<uint8_t>& headers,
                        std::vector<uint8_t>& out) noexcept {
  const std::array<HuffmanCounts, kHuffmanSlots>& counts = entropy.counts;
  std::array<HuffmanTableSpec, kHuffmanSlots> fitted{};
  std::array<const HuffmanTableSpec*, kHuffmanSlots> replaced{};
  std::array<HuffmanEncoder, kHuffmanSlots> encoders{};
  for (size_t slot = 0; slot < kHuffmanSlots; ++slot) {
    // A table the scan does not use stays as libjpeg wrote it.
    if (std::none_of(counts[slot].begin(), counts[slot].end(), [](uint64_t n) { return n != 0; }))
      continue;
    fitted[slot] = FitHuffmanTable(counts[slot]);
    MakeHuffmanEncoder(fitted[slot], encoders[slot]);
    replaced[slot] = &fitted[slot];
  }
  try {
    out.clear();
    // The scan's bytes are known, but for the stuffed zeros: about one in
    // 256 bytes is 0xFF.
    const uint64_t scanBytes = ScanBytes(counts, encoders);
    out.reserve(headers.size() + scanBytes + scanBytes / 128 + 64);
    if (!AppendSegmentsWithTables(headers.data(), headers.size(), replaced, out)) return false;
    ScanWriter writer(out);
    ScanWriter::Cursor cursor = writer.Room(scanBytes);
    if (!WriteScan(entropy, encoders, cursor)) return false;
    writer.Done(cursor);
    writer.Finish();
    out.insert(out.end(), kJpegEndOfImage.begin(), kJpegEndOfImage.end());
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}
