/*
 * Maps a file extension to its type number by exact comparison: it must come in lower case and
 * without the dot, so "JPG" and ".jpg" both give kFormatUnknown.
 */
#include "image/image_format_type.h"

ImageFormatType FormatTypeFromExt(std::string_view ext) {
  if (ext == "bmp") return kFormatBmp;
  if (ext == "jpg" || ext == "jpeg") return kFormatJpeg;
  if (ext == "gif") return kFormatGif;
  if (ext == "png") return kFormatPng;
  if (ext == "tiff" || ext == "tif") return kFormatTiff;
  if (ext == "pcx") return kFormatPcx;
  if (ext == "webp") return kFormatWebp;
  if (ext == "heic" || ext == "heif") return kFormatHeif;
  if (ext == "avif") return kFormatAvif;
  if (ext == "jxl") return kFormatJxl;
  return kFormatUnknown;
}
