/*
 * Bridges libheif to a CxFile: four callbacks let the library pull bytes from the stream, and
 * HeifFile owns the context and primary image handle that result. Open must succeed before the
 * size queries, which hand the handle to libheif unchecked. The brand test works on the leading
 * bytes alone, without libheif.
 */
#include "codecs/heif_glue.h"

#include <libheif/heif.h>

#include <cstring>

#include "image/pixel_limit.h"

namespace {

CxFile& Stream(void* userdata) { return *static_cast<CxFile*>(userdata); }

int64_t GetPosition(void* userdata) { return Stream(userdata).Tell(); }

// libheif expects 0 for success, so a short read counts as a failure.
int Read(void* data, size_t size, void* userdata) {
  return Stream(userdata).Read(data, 1, size) == size ? 0 : 1;
}

int Seek(int64_t position, void* userdata) {
  return Stream(userdata).Seek(position, SEEK_SET) ? 0 : 1;
}

// Nothing is waited for: a target up to and including the stream's size is reached at once, and a
// negative size answers as beyond the end.
heif_reader_grow_status WaitForFileSize(int64_t target, void* userdata) {
  const int64_t size = Stream(userdata).Size();
  return size >= 0 && target <= size ? heif_reader_grow_status_size_reached
                                     : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kStreamReader = {1, GetPosition, Read, Seek, WaitForFileSize};

// Maps negative sizes to 0; a plain cast would turn -1 into 4294967295.
uint32_t Side(int value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

}  // namespace

HeifFile::~HeifFile() {
  if (m_primary) heif_image_handle_release(m_primary);
  if (m_context) heif_context_free(m_context);
}

bool HeifFile::Open(CxFile& in, std::string& error) {
  m_context = heif_context_alloc();
  if (!m_context) {
    error = "out of memory";
    return false;
  }
  heif_error result = heif_context_read_from_reader(m_context, &kStreamReader, &in, nullptr);
  if (result.code == heif_error_Ok)
    result = heif_context_get_primary_image_handle(m_context, &m_primary);
  if (result.code != heif_error_Ok) {
    error = result.message ? result.message : "malformed file";
    return false;
  }
  return true;
}

uint32_t HeifFile::Width() const { return Side(heif_image_handle_get_width(m_primary)); }

uint32_t HeifFile::Height() const { return Side(heif_image_handle_get_height(m_primary)); }

// A small crop can sit on a huge coded image, which still has to be decoded, hence the second
// check.
bool HeifFile::SizeAllowed() const {
  return IsImageSizeAllowed(Width(), Height()) &&
         IsImageSizeAllowed(Side(heif_image_handle_get_ispe_width(m_primary)),
                            Side(heif_image_handle_get_ispe_height(m_primary)));
}

bool ProbeHeifFile(CxFile& in, ImageHeader& header) {
  HeifFile file;
  std::string error;
  if (!file.Open(in, error) || file.Width() == 0 || file.Height() == 0) return false;
  header.width = file.Width();
  header.height = file.Height();
  // Matches the 24 bits DecodeHeifImage creates; alpha is a separate plane.
  header.bpp = 24;
  header.numFrames = 1;
  return true;
}

bool HasFileTypeBrand(const uint8_t* head, size_t size, const char* const* brands, size_t count) {
  if (size < 16 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
  const uint32_t boxSize =
      static_cast<uint32_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
  if (boxSize < 16) return false;
  // Brands end with the box or the buffer, whichever is shorter: a 24-byte box in 32 bytes gives
  // compatible brands at 16 and 20 only.
  const size_t end = boxSize < size ? boxSize : size;
  auto isListed = [&](const uint8_t* brand) {
    for (size_t i = 0; i < count; ++i)
      if (std::memcmp(brand, brands[i], 4) == 0) return true;
    return false;
  };
  // Major brand at 8, minor version at 12, compatible brands from 16.
  if (isListed(head + 8)) return true;
  for (size_t at = 16; at + 4 <= end; at += 4)
    if (isListed(head + at)) return true;
  return false;
}
