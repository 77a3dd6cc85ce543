#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/codec.h"

struct heif_context;
struct heif_image_handle;

// A HEIF container (HEIC, HEIF and AVIF alike) over a stream. libheif reads
// the boxes that describe the images when it opens, and the coded data only
// when an image is decoded, through callbacks into the stream, so a probe
// reads a few kilobytes. The stream must outlive the object.
class HeifFile {
 public:
  HeifFile() = default;
  ~HeifFile();
  HeifFile(const HeifFile&) = delete;
  HeifFile& operator=(const HeifFile&) = delete;

  // Reads the container and finds the primary image. False, with libheif's
  // reason in error, for a malformed file.
  bool Open(CxFile& in, std::string& error);

  const heif_image_handle* Primary() const { return m_primary; }
  // The size of the primary image as shown (after its rotation and crop).
  uint32_t Width() const;
  uint32_t Height() const;
  // True when both the size as shown and the size as coded are within the
  // pixel limit.
  bool SizeAllowed() const;

 private:
  heif_context* m_context = nullptr;
  heif_image_handle* m_primary = nullptr;
};

// The probe of HEIF and AVIF files: the primary image's size as shown.
bool ProbeHeifFile(CxFile& in, ImageHeader& header);

// True when the first bytes are an ISO base media file type box ("ftyp",
// ISO/IEC 14496-12, 4.3) whose major brand, or a compatible brand within
// the bytes, is one of brands (four characters each).
bool HasFileTypeBrand(const uint8_t* head, size_t size, const char* const* brands, size_t count);
