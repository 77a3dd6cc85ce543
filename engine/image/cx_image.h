#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_result.h"
#include "image/dib_types.h"
#include "image/image_format_type.h"
#include "image/image_turn.h"
#include "image/metadata_blocks.h"
#include "image/text_info.h"
#include "io/cx_file.h"

class QPainter;

// One image held by the engine: a packed device-independent bitmap (40-byte
// header, palette, rows stored bottom-up, each padded to 4 bytes) plus an
// optional 8-bit alpha plane and the facts a decoder learned about the file.
//
// Depths: 1, 4 and 8 bits with a palette (grey images are 8 bits with a grey
// palette), and 24 bits stored blue, green, red. An alpha plane may accompany
// any depth. Row and pixel coordinates in this interface count from the top
// (y = 0 is the top row); only GetDIB()/GetBits() expose the bottom-up bytes.
//
// Every operation reports failure as a false result and never throws. A failed
// Load leaves the image empty and usable for the next Load. An image object is
// used by one thread at a time; separate objects are independent.
class CxImage {
 public:
  explicit CxImage(uint32_t imageType = 0);
  CxImage(const std::string& path, uint32_t imageType);
  CxImage(const CxImage& other);
  CxImage& operator=(const CxImage& other);
  CxImage(CxImage&& other) noexcept;
  CxImage& operator=(CxImage&& other) noexcept;
  virtual ~CxImage();

  // --- lifetime ---------------------------------------------------------
  // Allocates a zeroed image; 1/4/8-bit images get a grey palette of 2^bpp
  // entries. Fails (image left empty) for other depths or when the size is
  // refused by the pixel limit.
  bool Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imageType = 0);
  // Frees the pixels and forgets everything learned from the last file. The
  // settings for the next load or save (frame index, JPEG quality, decode
  // minimum size, auto-orientation) are kept.
  void Destroy();
  bool IsValid() const { return m_dib != nullptr; }

  // --- files and streams ------------------------------------------------
  // imageType 0 detects the format from the first bytes. With a given type,
  // a file whose first bytes identify another known format is decoded as
  // that format (the name is only a hint); GetType() tells what was read.
  bool Load(const std::string& path, uint32_t imageType = 0);
  bool Decode(CxFile& stream, uint32_t imageType);
  bool Decode(const uint8_t* data, size_t size, uint32_t imageType);

  // Writes through a temporary file beside the target, renamed over it only
  // after a complete encode (atomic_file.h): a failed save leaves any
  // existing file untouched. The second form also tells why it failed.
  bool Save(const std::string& path, uint32_t imageType) const;
  bool Save(const std::string& path, uint32_t imageType, FileResult& reason) const;
  bool Encode(CxFile& stream, uint32_t imageType) const;
  // Encodes the picture as turn would leave it, without turning this image:
  // the writer reads the turned rows a band at a time, so no turned copy of
  // the frame exists. Only for the formats whose writers take rows
  // (EncodesRows in codecs/codec.h); false for the others.
  bool EncodeTurned(CxFile& stream, uint32_t imageType, ImageTurn turn) const;

  // Shrink on load: a decoder that can scale cheaply while decoding (JPEG DCT
  // scaling) may deliver a smaller image, never narrower than minWidth nor
  // lower than minHeight. 0, 0 (the default) asks for full size.
  void SetDecodeMinSize(uint32_t minWidth, uint32_t minHeight);
  // The size the file declares, before any shrink on load (upright when the
  // image was turned upright).
  uint32_t GetOriginalWidth() const { return m_origWidth; }
  uint32_t GetOriginalHeight() const { return m_origHeight; }
  void SetOriginalSize(uint32_t width, uint32_t height);

  // Orientation: JPEG and TIFF files may store the picture turned or
  // mirrored and say so in their orientation tag (1..8, orientation.h). With
  // auto-orientation on (the default) Decode turns the pixels upright, and
  // every size of this interface, the decode minimum size and the original
  // size included, means the upright picture. Off: pixels come as stored.
  void SetAutoOrient(bool on) { m_autoOrient = on; }
  bool GetAutoOrient() const { return m_autoOrient; }
  // The orientation tag of the last decoded file; 1 when it has none.
  // Decoders set it; a value outside 1..8 is taken as 1.
  uint8_t GetExifOrientation() const { return m_exifOrientation; }
  void SetExifOrientation(uint32_t orientation);
  // True when the pixels were turned from the stored orientation on load.
  bool WasTurnedUpright() const { return m_autoOrient && m_exifOrientation != 1; }

  // True when the last decoded file was cut short or its image data was
  // damaged part of the way through, and the decoder kept what it had read:
  // the missing pixels are filled in (grey in a JPEG, transparent in a GIF).
  bool IsIncomplete() const { return m_incomplete; }
  void SetIncomplete(bool incomplete) { m_incomplete = incomplete; }

  // --- inline facts -----------------------------------------------------
  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint32_t GetBpp() const { return m_bpp; }
  // Number of palette entries; 0 for 24-bit images.
  uint32_t GetNumColors() const { return m_numColors; }
  // Bytes per stored row (padded to 4).
  uint32_t GetEffWidth() const { return m_effWidth; }
  uint32_t GetType() const { return m_type; }
  void SetType(uint32_t imageType) { m_type = imageType; }

  // Frame to decode from a multi-frame file (GIF); set before Load.
  int32_t GetFrame() const { return m_frame; }
  void SetFrame(int32_t frame) { m_frame = frame; }
  // Frames the last decoded file holds (1 for single-image formats).
  int32_t GetNumFrames() const { return m_numFrames; }
  void SetNumFrames(int32_t frames) { m_numFrames = frames; }
  // Display time of the frame in hundredths of a second.
  uint32_t GetFrameDelay() const { return m_frameDelay; }
  void SetFrameDelay(uint32_t delay) { m_frameDelay = delay; }
  // Position of the frame on the animation's logical screen.
  int32_t GetXOffset() const { return m_xOffset; }
  int32_t GetYOffset() const { return m_yOffset; }
  void SetOffset(int32_t x, int32_t y) {
    m_xOffset = x;
    m_yOffset = y;
  }
  // GIF disposal method 0..7 of this frame, or -1 when not known.
  int32_t GetDisposalMethod() const { return m_disposal; }
  void SetDisposalMethod(int32_t method) { m_disposal = method; }

  uint8_t GetJpegQuality() const { return m_jpegQuality; }
  void SetJpegQuality(uint8_t quality) { m_jpegQuality = quality > 100 ? 100 : quality; }

  // Transparency: -1 none. For palette images the palette index that is
  // transparent; for 24-bit images any value >= 0 means pixels equal to the
  // transparent colour are transparent.
  int32_t GetTransIndex() const { return m_transIndex; }
  void SetTransIndex(int32_t index) { m_transIndex = index; }
  // The palette entry at the transparent index for palette images (reserved
  // byte 0), else the stored transparent colour.
  RgbQuad GetTransColor() const;
  void SetTransColor(RgbQuad color) { m_transColor = color; }

  // --- palette ----------------------------------------------------------
  RgbQuad* GetPalette();
  const RgbQuad* GetPalette() const;
  // Copies count entries (at most 2^bpp) into the palette; the palette size
  // becomes count. No effect on 24-bit images.
  void SetPalette(const RgbQuad* colors, uint32_t count);
  void SetGrayPalette();
  RgbQuad GetPaletteColor(uint32_t index) const;

  // --- pixels (y from the top) -------------------------------------------
  uint8_t* ScanLine(uint32_t y);
  const uint8_t* ScanLine(uint32_t y) const;
  uint8_t GetPixelIndex(uint32_t x, uint32_t y) const;
  void SetPixelIndex(uint32_t x, uint32_t y, uint8_t index);
  // The colour of a pixel; its reserved byte holds the alpha (255 without an
  // alpha plane).
  RgbQuad GetPixelColor(uint32_t x, uint32_t y) const;
  // For 24-bit images; also sets the alpha from the reserved byte when the
  // image has an alpha plane.
  void SetPixelColor(uint32_t x, uint32_t y, RgbQuad color);

  // --- alpha plane (rows from the top, one byte per pixel) ----------------
  bool AlphaIsValid() const { return !m_alpha.empty(); }
  // Creates a fully opaque alpha plane.
  bool AlphaCreate();
  void AlphaDelete() {
    m_alpha.clear();
    m_alpha.shrink_to_fit();
  }
  uint8_t* AlphaScanLine(uint32_t y);
  const uint8_t* AlphaScanLine(uint32_t y) const;

  // --- packed device-independent bitmap ----------------------------------
  // Header, palette and bottom-up pixel rows in one block; null when empty.
  uint8_t* GetDIB() { return m_dib.get(); }
  const uint8_t* GetDIB() const { return m_dib.get(); }
  size_t GetDIBSize() const { return m_dibSize; }
  // First byte of the pixel rows (the bottom row).
  uint8_t* GetBits();
  const uint8_t* GetBits() const;

  // --- embedded colour profile -------------------------------------------
  const std::vector<uint8_t>& GetIccProfile() const { return m_iccProfile; }
  void SetIccProfile(std::vector<uint8_t> profile) { m_iccProfile = std::move(profile); }

  // --- photo metadata (metadata_blocks.h) ----------------------------------
  // What the JPEG, PNG and TIFF encoders write beside the pixels; null for
  // nothing. Whoever encodes sets it: decoding never does, so an image saved
  // as it was loaded (the viewer, a preview) carries no stale orientation.
  const MetadataBlocks* GetMetadataToWrite() const { return m_metadataToWrite.get(); }
  void SetMetadataToWrite(std::shared_ptr<const MetadataBlocks> blocks) {
    m_metadataToWrite = std::move(blocks);
  }

  // EXIF and XMP kept in the file's container:
  // EXIF as a TIFF structure (as after "Exif\0\0" in a JPEG) and the XMP
  // packet. The decoders of the formats that keep them beside the pixels
  // (WebP, HEIF, AVIF, JPEG XL) set them; the WebP and AVIF encoders write
  // them. Empty when none.
  const std::vector<uint8_t>& GetExif() const { return m_exif; }
  void SetExif(std::vector<uint8_t> exif) { m_exif = std::move(exif); }
  const std::string& GetXmp() const { return m_xmp; }
  void SetXmp(std::string xmp) { m_xmp = std::move(xmp); }

  // --- pixel operations (in place) -----------------------------------------
  // Resamples to exactly newWidth x newHeight with an antialiasing filter.
  // Palette images come back as 24 bits; a transparent index or colour
  // becomes an alpha plane (the transparent index is then -1). 0 in either
  // size fails, unchanged.
  bool Resample(int32_t newWidth, int32_t newHeight, int mode = 0);
  bool RotateLeft();   // 90 degrees counter-clockwise
  bool RotateRight();  // 90 degrees clockwise
  bool Rotate180();    // a half turn
  bool Mirror();       // left-right
  bool Flip();         // top-bottom
  // Any of the eight turns in one step. Those that keep width and height
  // move the pixels where they lie; the others build the turned frame and
  // then free this one.
  bool Turn(ImageTurn turn);
  // Convolution with a kernelSize x kernelSize kernel (row by row, sizes 1 to
  // 15), each result (sum / divisor + offset) clamped to 0..255; divisor 0
  // counts as 1. Border pixels are repeated beyond the edges. Palette images
  // are raised to 24 bits first; the alpha plane is kept.
  bool Filter(const int32_t* kernel, int32_t kernelSize, int32_t divisor, int32_t offset);
  // True for palette images whose palette entries in use are all grey.
  bool IsGrayScale() const;
  // Raises a palette image to 4, 8 or 24 bits; fails for the same or a lower
  // depth. Raised to 24 bits, the transparent index stays set and the
  // transparent colour keeps the entry's colour.
  bool IncreaseBpp(uint32_t bpp);
  // Maps the image onto exactly the given palette (2^bpp entries), with
  // Floyd-Steinberg error diffusion when errorDiffusion is set. With
  // importantColors between 1 and 2^bpp - 1 only the first importantColors
  // entries are chosen for pixels (the others may be reserved, e.g. for a
  // transparent index). A transparent index or colour carries over when the
  // palette holds that colour exactly: those pixels take that entry and no
  // other pixel does; otherwise the transparent index becomes -1.
  bool DecreaseBpp(uint32_t bpp, bool errorDiffusion, const RgbQuad* palette,
                   uint32_t importantColors = 0);

  // --- drawing (Qt Gui bridge) -----------------------------------------------
  // Draws one line of text into the pixels; (x, y) is the left end of the
  // text's bottom edge. painter may be null. alpha: also mark the text opaque
  // in the alpha plane.
  bool DrawStringEx(QPainter* painter, int32_t x, int32_t y, const CxTextInfo& text,
                    bool alpha = false);
  // Draws the image scaled into the rectangle with smooth scaling.
  bool Stretch(QPainter& painter, int32_t x, int32_t y, int32_t width, int32_t height) const;

  // --- errors -------------------------------------------------------------------
  const std::string& GetLastError() const { return m_lastError; }
  void SetLastError(std::string text) { m_lastError = std::move(text); }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const noexcept;
  };
  void ResetFileFacts();
  void CopyFrom(const CxImage& other);
  // Takes the pixels of source (block, alpha plane, size, depth, palette),
  // leaving it empty; every other fact of this image stays as it was.
  void TakePixelsFrom(CxImage& source);
  uint8_t* PixelRow(uint32_t y) const;

  std::unique_ptr<uint8_t[], FreeDeleter> m_dib;
  size_t m_dibSize = 0;
  std::vector<uint8_t> m_alpha;

  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_bpp = 0;
  uint32_t m_numColors = 0;
  uint32_t m_effWidth = 0;
  uint32_t m_type = 0;
  uint32_t m_origWidth = 0;
  uint32_t m_origHeight = 0;

  int32_t m_frame = 0;
  int32_t m_numFrames = 0;
  uint32_t m_frameDelay = 0;
  int32_t m_xOffset = 0;
  int32_t m_yOffset = 0;
  int32_t m_disposal = -1;
  int32_t m_transIndex = -1;
  RgbQuad m_transColor;
  uint8_t m_jpegQuality = 90;
  uint32_t m_decodeMinWidth = 0;
  uint32_t m_decodeMinHeight = 0;
  bool m_autoOrient = true;
  uint8_t m_exifOrientation = 1;
  bool m_incomplete = false;

  std::vector<uint8_t> m_iccProfile;
  std::shared_ptr<const MetadataBlocks> m_metadataToWrite;  // immutable, shared by copies
  std::vector<uint8_t> m_exif;
  std::string m_xmp;
  std::string m_lastError;
};
