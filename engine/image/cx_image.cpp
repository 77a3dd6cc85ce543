/*
 * Keeps an image as one heap block of header, palette entries in use and bottom-up rows, with a
 * separate top-down alpha vector. Create sizes and fills the block, CopyFrom duplicates it and
 * TakePixelsFrom moves it between images. The row and pixel accessors go through PixelRow, which
 * finds the rows from m_numColors, so that count must match the header's biClrUsed; SetPalette
 * changes both together. Create begins with Destroy, so facts about a file have to be set after
 * it.
 */
#include "image/cx_image.h"

#include <cstdlib>
#include <cstring>

#include "image/grey_ramp.h"
#include "image/orientation.h"
#include "image/pixel_limit.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Pixel blocks of this size and more go on huge pages where the system
// offers them: a 12-megapixel image then takes a few dozen page faults
// rather than thousands, which matters when many threads fault at once.
constexpr size_t kHugePage = size_t{2} << 20;

// A zeroed block of size bytes, to be released with std::free.
uint8_t* AllocateZeroed(size_t size) {
#ifdef __linux__
  // Smaller blocks go to calloc. A 4000 x 3000 image at 24 bits has 36,000,000 pixel bytes and is
  // rounded up to 18 huge pages, because aligned_alloc wants a multiple of the alignment.
  if (size >= 2 * kHugePage) {
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return nullptr;
    // The advice has to come before the memset, whose writes are the first touch that makes the
    // system supply the pages.
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: no error matters
    std::memset(block, 0, size);
    return static_cast<uint8_t*>(block);
  }
#endif
  return static_cast<uint8_t*>(std::calloc(1, size));
}

}  // namespace

void CxImage::FreeDeleter::operator()(uint8_t* p) const noexcept { std::free(p); }

CxImage::CxImage(uint32_t imageType) : m_type(imageType) {}

// A constructor has no result to return, so the caller learns of a failed load from IsValid.
CxImage::CxImage(const std::string& path, uint32_t imageType) : m_type(imageType) {
  Load(path, imageType);
}

CxImage::CxImage(const CxImage& other) { CopyFrom(other); }

CxImage& CxImage::operator=(const CxImage& other) {
  // CopyFrom frees this image's block first, so copying an image onto itself would lose its
  // pixels.
  if (this != &other) CopyFrom(other);
  return *this;
}

// A moved-from image has no block but keeps its plain numbers, such as the width. Test IsValid,
// not the size, before using it.
CxImage::CxImage(CxImage&& other) noexcept = default;
CxImage& CxImage::operator=(CxImage&& other) noexcept = default;
CxImage::~CxImage() = default;

void CxImage::CopyFrom(const CxImage& other) {
  // Copy every plain field, then deep-copy the pixel block.
  m_dib.reset();
  m_alpha = other.m_alpha;
  m_width = other.m_width;
  m_height = other.m_height;
  m_bpp = other.m_bpp;
  m_numColors = other.m_numColors;
  m_effWidth = other.m_effWidth;
  m_type = other.m_type;
  m_origWidth = other.m_origWidth;
  m_origHeight = other.m_origHeight;
  m_frame = other.m_frame;
  m_numFrames = other.m_numFrames;
  m_frameDelay = other.m_frameDelay;
  m_xOffset = other.m_xOffset;
  m_yOffset = other.m_yOffset;
  m_disposal = other.m_disposal;
  m_transIndex = other.m_transIndex;
  m_transColor = other.m_transColor;
  m_jpegQuality = other.m_jpegQuality;
  m_decodeMinWidth = other.m_decodeMinWidth;
  m_decodeMinHeight = other.m_decodeMinHeight;
  m_autoOrient = other.m_autoOrient;
  m_exifOrientation = other.m_exifOrientation;
  m_incomplete = other.m_incomplete;
  m_iccProfile = other.m_iccProfile;
  m_metadataToWrite = other.m_metadataToWrite;
  m_exif = other.m_exif;
  m_xmp = other.m_xmp;
  m_lastError = other.m_lastError;
  m_dibSize = 0;
  if (other.m_dib) {
    // Allocate the full capacity so that a later SetPalette may grow the palette.
    const size_t capacity = sizeof(BitmapInfoHeader) +
                            (m_bpp <= 8 ? (1u << m_bpp) * sizeof(RgbQuad) : 0) +
                            static_cast<size_t>(m_effWidth) * m_height;
    // For an 8-bit image with 16 colours, 1024 palette bytes are reserved although 64 are in use.
    // Only m_dibSize bytes are copied below; the spare room stays at the end, uninitialised.
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    if (!block) {
      // The sizes were already copied, so they are cleared here lest they describe pixels that do
      // not exist.
      Destroy();
      m_lastError = "out of memory";
      return;
    }
    std::memcpy(block, other.m_dib.get(), other.m_dibSize);
    m_dib.reset(block);
    m_dibSize = other.m_dibSize;
  }
}

void CxImage::TakePixelsFrom(CxImage& source) {
  m_dib = std::move(source.m_dib);
  m_dibSize = source.m_dibSize;
  m_alpha = std::move(source.m_alpha);
  m_width = source.m_width;
  m_height = source.m_height;
  m_bpp = source.m_bpp;
  m_numColors = source.m_numColors;
  m_effWidth = source.m_effWidth;
  // The moves took only the block and the alpha plane; this clears the sizes and file facts still
  // left in source.
  source.Destroy();
}

bool CxImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imageType) {
  Destroy();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    m_lastError = "unsupported bit depth";
    return false;
  }
  if (!IsImageSizeAllowed(width, height)) {
    m_lastError = "image size refused";
    return false;
  }
  // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes. The sum is done in 64 bits so that a large width cannot wrap.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  const uint64_t pixels = stride * height;
  const uint32_t colors = bpp <= 8 ? (1u << bpp) : 0;
  const uint64_t total = sizeof(BitmapInfoHeader) + colors * sizeof(RgbQuad) + pixels;
  // biSizeImage and m_effWidth hold 32 bits, so larger pixel data is refused before anything is
  // allocated or narrowed.
  if (pixels > 0xFFFFFFFFull || total > SIZE_MAX) {
    m_lastError = "image size refused";
    return false;
  }
  auto* block = AllocateZeroed(static_cast<size_t>(total));
  if (!block) {
    m_lastError = "out of memory";
    return false;
  }
  m_dib.reset(block);
  m_dibSize = static_cast<size_t>(total);
  m_width = width;
  m_height = height;
  m_bpp = bpp;
  m_numColors = colors;
  m_effWidth = static_cast<uint32_t>(stride);
  m_type = imageType;
  m_origWidth = width;
  m_origHeight = height;

  BitmapInfoHeader head;
  head.biWidth = static_cast<int32_t>(width);
  head.biHeight = static_cast<int32_t>(height);
  head.biBitCount = static_cast<uint16_t>(bpp);
  head.biSizeImage = static_cast<uint32_t>(pixels);
  head.biClrUsed = colors;
  std::memcpy(block, &head, sizeof head);
  // Needs the block, m_bpp and the header in place. As biClrUsed already equals the full count,
  // SetPalette moves no rows here.
  if (colors) SetGrayPalette();
  return true;
}

void CxImage::ResetFileFacts() {
  m_numFrames = 0;
  m_frameDelay = 0;
  m_xOffset = 0;
  m_yOffset = 0;
  m_disposal = -1;
  m_transIndex = -1;
  m_transColor = RgbQuad{};
  m_iccProfile.clear();
  m_metadataToWrite.reset();
  m_exif.clear();
  m_xmp.clear();
  m_origWidth = 0;
  m_origHeight = 0;
  m_exifOrientation = 1;
  m_incomplete = false;
}

// m_type and m_lastError survive, so the reason for a failure can still be read from the emptied
// image.
void CxImage::Destroy() {
  m_dib.reset();
  m_dibSize = 0;
  m_alpha.clear();
  m_alpha.shrink_to_fit();
  m_width = m_height = m_bpp = m_numColors = m_effWidth = 0;
  ResetFileFacts();
}

void CxImage::SetDecodeMinSize(uint32_t minWidth, uint32_t minHeight) {
  m_decodeMinWidth = minWidth;
  m_decodeMinHeight = minHeight;
}

void CxImage::SetExifOrientation(uint32_t orientation) {
  m_exifOrientation = ValidOrientation(orientation);
}

void CxImage::SetOriginalSize(uint32_t width, uint32_t height) {
  m_origWidth = width;
  m_origHeight = height;
}

RgbQuad CxImage::GetTransColor() const {
  // An index beyond the palette in use falls through to the stored colour instead of reading pixel
  // bytes as an entry.
  if (m_numColors && m_transIndex >= 0 && static_cast<uint32_t>(m_transIndex) < m_numColors) {
    RgbQuad c = GetPalette()[m_transIndex];
    c.rgbReserved = 0;
    return c;
  }
  return m_transColor;
}

RgbQuad* CxImage::GetPalette() {
  return m_dib && m_numColors ? reinterpret_cast<RgbQuad*>(m_dib.get() + sizeof(BitmapInfoHeader))
                              : nullptr;
}

const RgbQuad* CxImage::GetPalette() const {
  return m_dib && m_numColors
             ? reinterpret_cast<const RgbQuad*>(m_dib.get() + sizeof(BitmapInfoHeader))
             : nullptr;
}

void CxImage::SetPalette(const RgbQuad* colors, uint32_t count) {
  if (!m_dib || m_bpp > 8 || !colors) return;
  const uint32_t capacity = 1u << m_bpp;
  if (count > capacity) count = capacity;
  // The block has room for 2^bpp entries; in a packed bitmap the pixel rows
  // follow the entries in use, so they move when the count changes.
  auto* head = reinterpret_cast<BitmapInfoHeader*>(m_dib.get());
  uint8_t* base = m_dib.get() + sizeof(BitmapInfoHeader);
  const uint32_t oldCount = head->biClrUsed;
  if (oldCount != count) {
    // Going from 256 to 16 entries moves the rows from 1024 to 64 bytes after the palette's start.
    // The ranges can overlap, hence memmove, and it must precede the copy of the colours, which
    // would overwrite the rows when the palette grows. Row pointers fetched earlier no longer fit
    // afterwards.
    std::memmove(base + count * sizeof(RgbQuad), base + oldCount * sizeof(RgbQuad),
                 static_cast<size_t>(m_effWidth) * m_height);
    head->biClrUsed = count;
    m_dibSize = sizeof(BitmapInfoHeader) + count * sizeof(RgbQuad) +
                static_cast<size_t>(m_effWidth) * m_height;
  }
  std::memcpy(base, colors, count * sizeof(RgbQuad));
  m_numColors = count;
}

// Restores the full 2^bpp entries even if fewer were in use, so the rows may move as in
// SetPalette.
void CxImage::SetGrayPalette() {
  if (!m_dib || m_bpp > 8) return;
  const uint32_t n = 1u << m_bpp;
  RgbQuad pal[256];
  FillGreyRamp(pal, n);
  SetPalette(pal, n);
}

RgbQuad CxImage::GetPaletteColor(uint32_t index) const {
  const RgbQuad* pal = GetPalette();
  return pal && index < m_numColors ? pal[index] : RgbQuad{};
}

uint8_t* CxImage::GetBits() {
  return m_dib ? m_dib.get() + sizeof(BitmapInfoHeader) + m_numColors * sizeof(RgbQuad) : nullptr;
}

const uint8_t* CxImage::GetBits() const {
  return m_dib ? m_dib.get() + sizeof(BitmapInfoHeader) + m_numColors * sizeof(RgbQuad) : nullptr;
}

// Turns a top-based y into the bottom-up storage: with 100 rows, y = 0 lies 99 strides in and y =
// 99 at the start. Rows outside the image give null, which the pixel accessors rely on as their
// check of y.
uint8_t* CxImage::PixelRow(uint32_t y) const {
  if (!m_dib || y >= m_height) return nullptr;
  uint8_t* bits = m_dib.get() + sizeof(BitmapInfoHeader) + m_numColors * sizeof(RgbQuad);
  return bits + static_cast<size_t>(m_height - 1 - y) * m_effWidth;
}

uint8_t* CxImage::ScanLine(uint32_t y) { return PixelRow(y); }
const uint8_t* CxImage::ScanLine(uint32_t y) const { return PixelRow(y); }

// The leftmost pixel sits in the highest bits. At 4 bits, x = 3 is the low half of byte 1; at 1
// bit, x = 10 is byte 1 shifted right by 5. A 0 can also mean that the position or depth was
// unsuitable.
uint8_t CxImage::GetPixelIndex(uint32_t x, uint32_t y) const {
  const uint8_t* row = PixelRow(y);
  if (!row || x >= m_width || m_bpp > 8) return 0;
  switch (m_bpp) {
    case 8: return row[x];
    case 4: return static_cast<uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    default: return static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
  }
}

void CxImage::SetPixelIndex(uint32_t x, uint32_t y, uint8_t index) {
  uint8_t* row = PixelRow(y);
  if (!row || x >= m_width || m_bpp > 8) return;
  switch (m_bpp) {
    case 8: row[x] = index; break;
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      // Clears the pixel's own half, then inserts the index cut to 4 bits, keeping the neighbour:
      // 0xAB with index 5 at an even x becomes 0x5B.
      row[x >> 1] =
          static_cast<uint8_t>((row[x >> 1] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
      break;
    }
    default: {
      const int shift = 7 - static_cast<int>(x & 7);
      row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
      break;
    }
  }
}

RgbQuad CxImage::GetPixelColor(uint32_t x, uint32_t y) const {
  const uint8_t* row = PixelRow(y);
  if (!row || x >= m_width) return RgbQuad{};
  RgbQuad c;
  if (m_bpp <= 8) {
    c = GetPaletteColor(GetPixelIndex(x, y));
  } else {
    const uint8_t* p = row + 3 * static_cast<size_t>(x);
    c = RgbQuad{p[0], p[1], p[2], 0};
  }
  // Replaces whatever the palette entry held in its reserved byte. Alpha rows run from the top and
  // have no padding, so the offset uses m_width rather than m_effWidth.
  c.rgbReserved = AlphaIsValid() ? m_alpha[static_cast<size_t>(y) * m_width + x] : 255;
  return c;
}

void CxImage::SetPixelColor(uint32_t x, uint32_t y, RgbQuad color) {
  uint8_t* row = PixelRow(y);
  if (!row || x >= m_width || m_bpp != 24) return;
  uint8_t* p = row + 3 * static_cast<size_t>(x);
  p[0] = color.rgbBlue;
  p[1] = color.rgbGreen;
  p[2] = color.rgbRed;
  if (AlphaIsValid()) m_alpha[static_cast<size_t>(y) * m_width + x] = color.rgbReserved;
}

bool CxImage::AlphaCreate() {
  if (!m_dib) return false;
  // An existing plane keeps its values; call AlphaDelete first to get a fully opaque one.
  if (m_alpha.empty()) m_alpha.assign(static_cast<size_t>(m_width) * m_height, 255);
  return true;
}

uint8_t* CxImage::AlphaScanLine(uint32_t y) {
  return AlphaIsValid() && y < m_height ? m_alpha.data() + static_cast<size_t>(y) * m_width
                                        : nullptr;
}

const uint8_t* CxImage::AlphaScanLine(uint32_t y) const {
  return AlphaIsValid() && y < m_height ? m_alpha.data() + static_cast<size_t>(y) * m_width
                                        : nullptr;
}
