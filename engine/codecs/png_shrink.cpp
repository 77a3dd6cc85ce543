// PNG shrink on load (png_shrink.h). The chunk layout, filters and sample
// formats follow the PNG standard (ISO/IEC 15948), sections 5, 9 and 11.
#include "codecs/png_shrink.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "byte_order.h"
#include "image/pixel_limit.h"

namespace {

// Decodes an 8-bit, non-interlaced PNG straight to a smaller picture by averaging square blocks of
// pixels. DecodePngShrunk notes the stream position and calls Decode, which gathers the chunks,
// checks the sizes and inflates all the filtered rows into one buffer. It then walks them from the
// top: UnfilterRow restores a row in place, BlockMeans adds it to its running sums, and Flush
// writes each finished band. The order is fixed because a row's filter may refer to the restored
// row above.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Inflating in one piece holds the filtered rows whole; beyond this the
// streaming decoder's smaller footprint wins.
constexpr uint64_t kMaxInflatedBytes = 512ull << 20;
constexpr uint32_t kMaxChunkBytes = 0x7FFFFFFF;  // section 5.3
constexpr uint32_t kMaxProfileBytes = 16u << 20;

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colourType = 0;
  uint32_t channels = 0;  // samples per pixel
};

// What ReadChunks hands to Decode. The IDAT payloads are joined because together they form one
// zlib stream, which may be split at any byte. BlockMeans keeps a reference to this struct for the
// header and palette, so it must outlive the row loop.
struct Chunks {
  Header header;
  std::vector<uint8_t> idat;
  RgbQuad palette[256] = {};
  uint32_t paletteSize = 0;
  std::vector<uint8_t> profile;  // compressed iCCP data after the name
};

// 0 marks a colour type that does not exist; ReadChunks refuses it, so later code sees only 1 to 4
// channels.
uint32_t ChannelsOf(uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette
    case 4: return 2;  // grey, alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

bool ReadExactly(CxFile& in, void* out, size_t bytes) { return in.Read(out, 1, bytes) == bytes; }

// Reads the chunks up to IEND; false for anything this path does not take.
bool ReadChunks(CxFile& in, Chunks& chunks) {
  uint8_t signature[8];
  if (!ReadExactly(in, signature, 8) || std::memcmp(signature, kSignature, 8) != 0) return false;
  // A negative size counts as unknown: the reservation and the check of chunk lengths against the
  // end of the file are then skipped.
  const int64_t fileSize = in.Size();
  // The image data is nearly the whole file, in many small chunks.
  if (fileSize > 0 && static_cast<uint64_t>(fileSize) <= kMaxInflatedBytes)
    chunks.idat.reserve(static_cast<size_t>(fileSize));
  bool haveHeader = false;
  for (;;) {
    uint8_t head[8];
    if (!ReadExactly(in, head, 8)) return false;
    const uint32_t length = LoadBe32(head);
    if (length > kMaxChunkBytes || (fileSize >= 0 && in.Tell() + length > fileSize)) return false;
    const uint32_t type = LoadBe32(head + 4);
    std::vector<uint8_t> local;
    // IDAT bytes are read directly onto the end of the joined stream; other chunks go into a
    // buffer that lasts one turn of the loop, so whatever is kept must be copied out.
    std::vector<uint8_t>* data = &local;
    if (type == 0x49444154) {  // IDAT: appended to the others
      if (!haveHeader) return false;
      data = &chunks.idat;
    }
    // Kept as an offset, not a pointer, because the resize may move the bytes already gathered.
    const size_t start = data->size();
    data->resize(start + length);
    if (!ReadExactly(in, data->data() + start, length)) return false;
    uint8_t crc[4];
    if (!ReadExactly(in, crc, 4)) return false;
    // The checksum covers the type and the data but not the length, hence the start at head + 4.
    uint32_t check = libdeflate_crc32(0, head + 4, 4);
    // (Given no bytes at all, libdeflate starts a new checksum instead.)
    if (length > 0) check = libdeflate_crc32(check, data->data() + start, length);
    if (check != LoadBe32(crc)) return false;

    const uint8_t* d = data->data() + start;
    switch (type) {
      case 0x49484452: {  // IHDR
        if (haveHeader || length != 13) return false;
        Header& h = chunks.header;
        h.width = LoadBe32(d);
        h.height = LoadBe32(d + 4);
        h.colourType = d[9];
        h.channels = ChannelsOf(d[9]);
        // 8-bit samples, standard compression and filters, no interlace.
        if (d[8] != 8 || h.channels == 0 || d[10] != 0 || d[11] != 0 || d[12] != 0) return false;
        if (h.width == 0 || h.height == 0) return false;
        haveHeader = true;
        break;
      }
      case 0x504C5445:  // PLTE
        // Three bytes per entry, so the largest length accepted, 768, just fills the 256 entries.
        if (length % 3 != 0 || length / 3 > 256 || length == 0) return false;
        chunks.paletteSize = length / 3;
        for (uint32_t i = 0; i < chunks.paletteSize; ++i)
          chunks.palette[i] = RgbQuad{d[3 * i + 2], d[3 * i + 1], d[3 * i], 0};
        break;
      case 0x74524E53: return false;  // tRNS: left to the full decoder
      case 0x69434350: {              // iCCP: name, 0, method, compressed profile
        const auto* end = d + length;
        const auto* zero = std::find(d, end, 0);
        // The method byte after the name's terminator must exist and be 0 (deflate). With a
        // 4-letter name the terminator is at offset 4, the method at 5 and the compressed profile
        // starts at 6.
        if (zero == end || zero + 2 > end || zero[1] != 0) return false;
        chunks.profile.assign(zero + 2, end);
        break;
      }
      case 0x49444154: break;                                      // IDAT, kept above
      case 0x49454E44: return haveHeader && !chunks.idat.empty();  // IEND
      default:
        // An unknown critical chunk (upper-case first letter) is not for us.
        if (!(head[4] & 0x20)) return false;
        break;
    }
  }
}

// The inflated size is not known beforehand, so the buffer grows fourfold until the profile fits:
// 3000 compressed bytes are tried with 12000, then 48000, and so on. A failure, or a next size
// above kMaxProfileBytes, gives an empty vector.
std::vector<uint8_t> InflateProfile(libdeflate_decompressor* inflater,
                                    const std::vector<uint8_t>& compressed) {
  for (size_t capacity = std::max<size_t>(compressed.size() * 4, 4096);
       capacity <= kMaxProfileBytes; capacity *= 4) {
    std::vector<uint8_t> profile(capacity);
    size_t actual = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        inflater, compressed.data(), compressed.size(), profile.data(), capacity, &actual);
    if (result == LIBDEFLATE_SUCCESS) {
      profile.resize(actual);
      return profile;
    }
    // Only a lack of space is worth another try; damaged data would fail at any size.
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) break;
  }
  return {};
}

// The Paeth predictor (section 9.4) without branches on the data.
inline uint8_t Paeth(int a, int b, int c) {
  // a is left, b above, c above-left. The estimate is a + b - c, so its distance to a is |b - c|
  // and to b is |a - c|. For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, and b wins. Ties
  // must go to a, then b, then c, as the encoder assumed.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int ab = pa <= pb ? a : b;
  return static_cast<uint8_t>(std::min(pa, pb) <= pc ? ab : c);
}

// Undoes the row's filter in place (section 9.2) for pixels of Bpp bytes;
// prior is the row above as unfiltered, or null for the first row.
template <size_t Bpp>
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
  switch (filter) {
    case 0: return true;
    case 1:
      // Runs left to right so that row[i - Bpp] is already restored. The first pixel has no left
      // neighbour and stays as it is. Sums wrap modulo 256: 200 + 100 gives 44.
      for (size_t i = Bpp; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
      return true;
    case 2:
      if (prior)
        for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < Bpp; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (prior ? prior[i] >> 1 : 0));
      // The sum is formed as int, so its ninth bit survives until the shift: 200 and 100 average
      // to 150.
      for (size_t i = Bpp; i < bytes; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - Bpp] + (prior ? prior[i] : 0)) >> 1));
      return true;
    case 4:
      if (!prior) {  // above and above-left are 0: the left pixel alone
        for (size_t i = Bpp; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
        return true;
      }
      // With left and above-left both 0 the predictor always comes out as the byte above.
      for (size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
      for (size_t i = Bpp; i < bytes; ++i)
        row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
      return true;
    default: return false;
  }
}

bool UnfilterRow(uint32_t channels, uint8_t filter, uint8_t* row, const uint8_t* prior,
                 size_t bytes) {
  switch (channels) {
    case 1: return Unfilter<1>(filter, row, prior, bytes);
    case 2: return Unfilter<2>(filter, row, prior, bytes);
    case 3: return Unfilter<3>(filter, row, prior, bytes);
    default: return Unfilter<4>(filter, row, prior, bytes);
  }
}

// Sums the rows of one band of blocks, then writes their means as one row of
// the shrunk image: blue, green, red (and alpha).
class BlockMeans {
 public:
  // The image must already be created, since its width sets the number of sums. Both chunks and
  // image are held by reference.
  BlockMeans(const Chunks& chunks, uint32_t factor, CxImage& image)
      : m_chunks(chunks),
        m_factor(factor),
        m_width(image.GetWidth()),
        m_hasAlpha(chunks.header.channels == 2 || chunks.header.channels == 4),
        m_sums(static_cast<size_t>(m_width) * 4),
        m_image(image) {}

  void AddRow(const uint8_t* row) {
    switch (m_chunks.header.colourType) {
      case 0: Add<0>(row); break;
      case 2: Add<2>(row); break;
      case 3: Add<3>(row); break;
      case 4: Add<4>(row); break;
      default: Add<6>(row); break;
    }
    ++m_rows;
  }

  // Writes the band as output row y and starts the next.
  void Flush(uint32_t y) {
    // Without rows the pixel count below would be 0 and the division would fail.
    if (m_rows == 0) return;
    uint8_t* out = m_image.ScanLine(y);
    uint8_t* alpha = m_hasAlpha ? m_image.AlphaScanLine(y) : nullptr;
    // The last block may be narrower: 1003 pixels at factor 4 give 251 columns, the last covering
    // 1003 - 250 * 4 = 3.
    const uint32_t lastWidth = m_chunks.header.width - (m_width - 1) * m_factor;
    for (uint32_t x = 0; x < m_width; ++x) {
      // Counts the rows really added, so a short last band is still a true mean. Adding half the
      // count rounds to nearest: a sum of 23 over 6 pixels gives 26 / 6 = 4.
      const uint32_t count = (x + 1 < m_width ? m_factor : lastWidth) * m_rows;
      const uint32_t* sum = &m_sums[static_cast<size_t>(x) * 4];
      for (int c = 0; c < 3; ++c)
        out[3 * x + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
      if (alpha) alpha[x] = static_cast<uint8_t>((sum[3] + count / 2) / count);
    }
    std::fill(m_sums.begin(), m_sums.end(), 0u);
    m_rows = 0;
  }

 private:
  // One row of samples of a colour type, added block by block.
  template <int ColourType>
  void Add(const uint8_t* row) {
    constexpr uint32_t kChannels = ColourType == 0 || ColourType == 3 ? 1
                                   : ColourType == 4                  ? 2
                                   : ColourType == 2                  ? 3
                                                                      : 4;
    const uint32_t width = m_chunks.header.width;
    uint32_t* sum = m_sums.data();
    // The inner loop advances x and row; this one only moves on to the next block's four sums.
    for (uint32_t x = 0; x < width; sum += 4) {
      const uint32_t end = std::min(width, x + m_factor);
      uint32_t b = 0, g = 0, r = 0, a = 0;
      for (; x < end; ++x, row += kChannels) {
        if constexpr (ColourType == 3) {
          // An index beyond the palette counts as black instead of failing the decode.
          const RgbQuad c = row[0] < m_chunks.paletteSize ? m_chunks.palette[row[0]] : RgbQuad{};
          b += c.rgbBlue, g += c.rgbGreen, r += c.rgbRed;
        } else if constexpr (kChannels <= 2) {
          // Grey goes into all three sums, so the 24-bit output gets equal blue, green and red.
          b += row[0], g += row[0], r += row[0];
        } else {
          b += row[2], g += row[1], r += row[0];
        }
        if constexpr (kChannels == 2 || kChannels == 4) a += row[kChannels - 1];
      }
      sum[0] += b, sum[1] += g, sum[2] += r, sum[3] += a;
    }
  }

  const Chunks& m_chunks;
  uint32_t m_factor;
  uint32_t m_width;
  bool m_hasAlpha;
  // Four totals per output column, in the order blue, green, red, alpha; Flush clears them for the
  // next band.
  std::vector<uint32_t> m_sums;
  uint32_t m_rows = 0;
  CxImage& m_image;
};

struct InflaterDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

PngShrink Decode(CxFile& in, CxImage& image, const DecodeRequest& request) {
  Chunks chunks;
  if (!ReadChunks(in, chunks)) return PngShrink::NotApplicable;
  const Header& h = chunks.header;
  if (h.colourType == 3 && chunks.paletteSize == 0) return PngShrink::NotApplicable;
  if (!IsImageSizeAllowed(h.width, h.height)) return PngShrink::NotApplicable;
  // The smaller ratio wins so that neither side falls below its minimum: 4000x3000 asked for at
  // 900x600 gives min(4, 5) = 4, hence 1000x750. A minimum of 0 leaves that side's full length as
  // the limit.
  const uint32_t factor = std::min(request.minWidth ? h.width / request.minWidth : h.width,
                                   request.minHeight ? h.height / request.minHeight : h.height);
  if (factor < 2) return PngShrink::NotApplicable;

  const size_t rowBytes = static_cast<size_t>(h.width) * h.channels;
  // Each row is preceded by its filter byte: 4000x3000 RGB needs 12001 * 3000 bytes.
  const uint64_t inflatedBytes = static_cast<uint64_t>(rowBytes + 1) * h.height;
  if (inflatedBytes > kMaxInflatedBytes) return PngShrink::NotApplicable;
  const std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater(
      libdeflate_alloc_decompressor());
  if (!inflater) return PngShrink::NotApplicable;
  // Left uninitialised: the inflater writes every byte or fails.
  const std::unique_ptr<uint8_t[]> rows(new (std::nothrow)
                                            uint8_t[static_cast<size_t>(inflatedBytes)]);
  // With no place given for the actual size, libdeflate succeeds only if the output fills the
  // buffer exactly, so a stream that is too short is refused too.
  if (!rows ||
      libdeflate_zlib_decompress(inflater.get(), chunks.idat.data(), chunks.idat.size(), rows.get(),
                                 static_cast<size_t>(inflatedBytes), nullptr) != LIBDEFLATE_SUCCESS)
    return PngShrink::NotApplicable;
  // Swapping with an empty vector gives the memory back before the image is allocated; clear()
  // would keep the capacity.
  std::vector<uint8_t>().swap(chunks.idat);

  // Rounds up, so leftover columns and rows get a block of their own.
  const uint32_t outWidth = (h.width + factor - 1) / factor;
  const uint32_t outHeight = (h.height + factor - 1) / factor;
  if (!image.Create(outWidth, outHeight, 24, kFormatPng)) return PngShrink::NotApplicable;
  if ((h.channels == 2 || h.channels == 4) && !image.AlphaCreate()) {
    image.Destroy();
    return PngShrink::NotApplicable;
  }
  BlockMeans means(chunks, factor, image);
  const uint8_t* prior = nullptr;
  for (uint32_t y = 0; y < h.height; ++y) {
    uint8_t* line = rows.get() + static_cast<size_t>(y) * (rowBytes + 1);
    if (!UnfilterRow(h.channels, line[0], line + 1, prior, rowBytes)) {
      image.Destroy();
      return PngShrink::NotApplicable;
    }
    means.AddRow(line + 1);
    prior = line + 1;
    // Ends a band after factor rows or at the last row: 10 rows at factor 4 are flushed after rows
    // 3, 7 and 9, as output rows 0, 1 and 2.
    if ((y + 1) % factor == 0 || y + 1 == h.height) means.Flush(y / factor);
  }
  image.SetOriginalSize(h.width, h.height);
  if (!chunks.profile.empty()) image.SetIccProfile(InflateProfile(inflater.get(), chunks.profile));
  return PngShrink::Decoded;
}

}  // namespace

PngShrink DecodePngShrunk(CxFile& in, CxImage& image, const DecodeRequest& request) {
  // With no minimum on either side there is no size to shrink towards.
  if (request.minWidth == 0 && request.minHeight == 0) return PngShrink::NotApplicable;
  const int64_t start = in.Tell();
  const PngShrink result = Decode(in, image, request);
  if (result == PngShrink::NotApplicable) in.Seek(start, SEEK_SET);
  return result;
}
