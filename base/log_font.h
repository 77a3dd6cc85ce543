#pragma once

#include <cstdint>
#include <string>

// A font description with the fields of a Windows LOGFONT, as the watermark
// settings store it. lfHeight < 0 is the character height in pixels;
// lfHeight > 0 is the cell height. lfWeight is 100..900 (400 normal, 700 bold).
// lfEscapement is in tenths of a degree, counter-clockwise.
struct LogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;  // UTF-8, at most kMaxFaceNameChars characters

  friend bool operator==(const LogFont&, const LogFont&) = default;
};

constexpr int kMaxFaceNameChars = 31;
