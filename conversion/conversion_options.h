#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/dib_types.h"
#include "image/image_format_type.h"
#include "image/text_info.h"
#include "option_enums.h"

// Every setting a conversion run reads, copied as a whole. Texts are UTF-8 and
// kept whole; limits on what the user may type belong to the dialog.
struct ConversionOptions {
  static constexpr uint8_t kStampBit = 1u << 0;
  static constexpr uint8_t kRotateBit = 1u << 1;
  static constexpr uint8_t kResizeBit = 1u << 2;
  static constexpr uint8_t kRenameBit = 1u << 3;

  uint8_t flags = 0;
  std::string szFormat;  // output format text; empty: keep each file's format
  std::string szOutDir;  // destination folder; empty: each source's own folder
  std::string szPrefix;
  std::string szSuffix;
  int32_t nStartNumber = 0;  // first rename number; 0 or less: no numbering
  ResizeMode nResizeType = ResizeMode::FitWithin;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  RotateType nRotateType = RotateType::None;
  std::string szStampText;
  ColorRef crStampColor = 0;
  // Watermark font, owned by the caller, which keeps it alive for the run.
  const LogFont* pStampFont = nullptr;
  OverwritePolicy nOverwrite = OverwritePolicy::Ask;
  bool bSharpen = false;
  bool bDontEnlarge = false;
  int32_t nQuality = 90;  // JPEG quality 0..100
  // Carry EXIF, IPTC and XMP into outputs that hold them (the "KeepMetadata"
  // setting). The colour profile is carried either way.
  bool bKeepMetadata = true;
  // Turn JPEG and TIFF sources upright by their orientation tag on load.
  bool bAutoOrient = true;
  // Give every output (written or copied) its source's modification time.
  bool bKeepDates = false;

  bool bStamp() const { return (flags & kStampBit) != 0; }
  bool bRotate() const { return (flags & kRotateBit) != 0; }
  bool bResize() const { return (flags & kResizeBit) != 0; }
  bool bRename() const { return (flags & kRenameBit) != 0; }

  // Each setter changes its own bit only.
  void SetStamp(bool on) { SetFlag(kStampBit, on); }
  void SetRotate(bool on) { SetFlag(kRotateBit, on); }
  void SetResize(bool on) { SetFlag(kResizeBit, on); }
  void SetRename(bool on) { SetFlag(kRenameBit, on); }

  // True when some step changes the pixels, so the file must be decoded and
  // encoded again rather than copied.
  bool ChangesPixels() const { return bStamp() || bRotate() || bResize(); }

 private:
  void SetFlag(uint8_t bit, bool on) {
    flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
  }
};
