#pragma once

#include <array>
#include <cstdint>

// The choices of a conversion run, one type per decision. The numbers are
// fixed: the main dialog's lists show the items in this order and the stored
// settings keep these values.

// Item order of the output format combo box, as stored in "m_nFormatType".
// The options keep the item text ("JPG", ...), or an empty text for "keep
// each file's own format".
enum class OutputFormat : int32_t {
  Keep = 0,
  Jpg = 1,
  Bmp = 2,
  Pcx = 3,
  Gif = 4,
  Png = 5,
  Tif = 6,
  // Appended after the first six, so that stored indices keep their meaning.
  Webp = 7,
  Avif = 8,
};

inline constexpr std::array<const char*, 9> kOutputFormatItems = {
    "保持原始格式", "JPG", "BMP", "PCX", "GIF", "PNG", "TIF", "WEBP", "AVIF"};

// The formats written at the set quality ("JPEG，TIFF 品质"), whose quality
// controls the main dialog enables.
inline constexpr bool UsesQuality(OutputFormat format) {
  return format == OutputFormat::Jpg || format == OutputFormat::Tif ||
         format == OutputFormat::Webp || format == OutputFormat::Avif;
}

// Item order of the resize type combo box, as stored in "m_nResizeType".
enum class ResizeMode : int32_t {
  FitWithin = 0,    // largest size inside width x height, aspect ratio kept
  FitWidth = 1,     // width as given, height follows the aspect ratio
  FitHeight = 2,    // height as given, width follows the aspect ratio
  IgnoreRatio = 3,  // exactly width x height
};

// Index of the checked rotation radio button, as stored in "m_nrotateType";
// any other value rotates nothing.
enum class RotateType : int32_t {
  None = -1,
  Left90 = 0,   // "-90"
  Right90 = 1,  // "90"
  Turn180 = 2,  // "180"
};

// What a run does when an output file already exists. The one type for the
// decision: the options record keeps it (these numbers), the file-exists
// question answers with Overwrite or AutoRename, and the command line's
// --on-exists names all three.
enum class OverwritePolicy : int32_t {
  Overwrite = 0,
  AutoRename = 1,
  Ask = 2,
};
