// The TIFF codec over libtiff: signature, header probe and decoding of the
// first directory. Encoding is in tiff_writer.cpp.
#include "codecs/tiff_codec.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codecs/tiff_handle.h"
#include "codecs/tiff_reader.h"
#include "image/orientation.h"

namespace {

// Counts the directories. libtiff ends a chain of directories that loops
// back with only a warning; a loop is damage like a broken link, so it is
// refused. Leaves the first directory current.
bool CountDirectories(TiffHandle& tiff, int32_t& frames) {
  TIFF* tif = tiff.Get();
  const tdir_t count = TIFFNumberOfDirectories(tif);
  if (count == 0) return false;
  if (count > 1 && !TIFFSetDirectory(tif, count - 1)) return false;
  const bool chainEnds = TIFFLastDirectory(tif) != 0;
  if (count > 1 && !TIFFSetDirectory(tif, 0)) return false;
  if (!chainEnds) {
    tiff.Fail("directory chain loops");
    return false;
  }
  frames = count > static_cast<tdir_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(count);
  return !tiff.Failed();
}

// The orientation tag of the current directory (TIFF 6.0, section 8).
uint8_t ReadOrientation(TiffHandle& tiff) {
  uint16_t orientation = 1;
  return TIFFGetField(tiff.Get(), TIFFTAG_ORIENTATION, &orientation) ? ValidOrientation(orientation)
                                                                     : 1;
}

// The facts of the first directory: its layout (libtiff set up to decode
// it) and the number of directories.
bool OpenFirstDirectory(TiffHandle& tiff, TiffLayout& layout, int32_t& frames) {
  return tiff.Get() && CountDirectories(tiff, frames) && ReadTiffLayout(tiff, layout);
}

}  // namespace

bool SniffTiff(const uint8_t* head, size_t size) {
  // A byte order mark ("II" little-endian, "MM" big-endian) followed by 42,
  // or 43 for BigTIFF, in that byte order (TIFF 6.0, section 2).
  static constexpr uint8_t kSignatures[][4] = {
      {'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'I', 'I', 43, 0}, {'M', 'M', 0, 43}};
  if (!head || size < 4) return false;
  for (const auto& signature : kSignatures)
    if (std::memcmp(head, signature, sizeof signature) == 0) return true;
  return false;
}

bool ProbeTiff(CxFile& in, ImageHeader& header) {
  TiffHandle tiff(in, TiffHandle::Mode::Read);
  TiffLayout layout;
  int32_t frames = 0;
  if (!OpenFirstDirectory(tiff, layout, frames)) return false;
  header.type = kFormatTiff;
  header.width = layout.width;
  header.height = layout.height;
  header.bpp = layout.bpp;
  header.numFrames = frames;
  header.orientation = ReadOrientation(tiff);
  return true;
}

bool DecodeTiff(CxFile& in, CxImage& image, const DecodeRequest&) {
  TiffHandle tiff(in, TiffHandle::Mode::Read);
  TiffLayout layout;
  int32_t frames = 0;
  if (!OpenFirstDirectory(tiff, layout, frames) || !ReadTiffPixels(tiff, layout, image) ||
      tiff.Failed()) {
    image.SetLastError("TIFF: " + (tiff.Failed() ? tiff.Error() : std::string("cannot decode")));
    return false;
  }
  image.SetNumFrames(frames);
  image.SetExifOrientation(ReadOrientation(tiff));
  uint32_t iccSize = 0;
  const uint8_t* icc = nullptr;
  if (TIFFGetField(tiff.Get(), TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0)
    image.SetIccProfile(std::vector<uint8_t>(icc, icc + iccSize));
  return true;
}
