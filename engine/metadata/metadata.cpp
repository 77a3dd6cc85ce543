// EXIF, IPTC and XMP over exiv2 0.27. exiv2 reports failures by exceptions
// and logs to stderr; here every call runs inside one try block under one
// lock, with its log muted, so nothing escapes and nothing is printed.
#include "metadata/metadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

#include "codecs/codec.h"
#include "image/image_format_type.h"
#include "io/cx_file.h"
#include "metadata/jpeg_markers.h"

namespace {

// exiv2's EXIF and IPTC code is reentrant, but its XMP toolkit is not: its
// initialisation, and the namespace registration that decoding and encoding
// may do, write global tables. Metadata work is small beside decoding and
// encoding pixels, so all of it goes through this one lock.
std::mutex& Exiv2Lock() {
  static std::mutex lock;
  return lock;
}

// Namespace registration by anyone else in the process (it may nest).
void LockXmpToolkit(void* data, bool lock) {
  auto* mutex = static_cast<std::recursive_mutex*>(data);
  if (lock)
    mutex->lock();
  else
    mutex->unlock();
}

void InitialiseExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    static std::recursive_mutex xmpLock;
    Exiv2::XmpParser::initialize(LockXmpToolkit, &xmpLock);
  });
}

// Runs work under the lock; any exception is a failure.
template <typename Work>
bool Guarded(Work&& work) noexcept {
  try {
    std::lock_guard<std::mutex> hold(Exiv2Lock());
    InitialiseExiv2();
    return work();
  } catch (...) {
    return false;
  }
}

// IFD0 tags that describe how a file stores its pixels (TIFF 6.0 baseline
// and extensions), and the copies of the profile, XMP and IPTC that a TIFF
// keeps among its tags. An output's encoder writes its own.
constexpr uint16_t kStorageTags[] = {
    0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109,
    0x010A, 0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011C, 0x0120, 0x0121,
    0x0122, 0x0123, 0x0124, 0x0125, 0x013D, 0x0140, 0x0141, 0x0142, 0x0143, 0x0144,
    0x0145, 0x014A, 0x014C, 0x0152, 0x0153, 0x0154, 0x0155, 0x015B, 0x0200, 0x0201,
    0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x02BC, 0x83BB, 0x8649, 0x8773};

// Directories that describe other images than the main one: the thumbnail,
// further pages, reduced-resolution copies.
bool DescribesAnotherImage(const std::string& group) {
  return group == "Thumbnail" || group == "Image2" || group == "Image3" || group == "SubThumb1" ||
         group == "MpfInfo" || group.rfind("SubImage", 0) == 0;
}

bool IsStorageTag(const Exiv2::Exifdatum& datum) {
  return datum.groupName() == "Image" && std::find(std::begin(kStorageTags), std::end(kStorageTags),
                                                   datum.tag()) != std::end(kStorageTags);
}

void KeepMainImageTags(Exiv2::ExifData& exif) {
  for (auto it = exif.begin(); it != exif.end();) {
    if (IsStorageTag(*it) || DescribesAnotherImage(it->groupName()))
      it = exif.erase(it);
    else
      ++it;
  }
}

std::vector<uint8_t> ExifBlock(Exiv2::ExifData exif, Exiv2::ByteOrder order) {
  KeepMainImageTags(exif);
  if (exif.empty()) return {};
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order,
                            exif);
  if (blob.size() > kMaxMetadataBlockBytes) return {};
  return blob;
}

std::vector<uint8_t> IptcBlock(const Exiv2::IptcData& iptc) {
  if (iptc.empty()) return {};
  const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(iptc);
  if (buffer.size_ <= 0 || static_cast<size_t>(buffer.size_) > kMaxMetadataBlockBytes) return {};
  return {buffer.pData_, buffer.pData_ + buffer.size_};
}

// Each block on its own: one that fails is left out, the others kept.
template <typename Make>
void TakeBlock(Make&& make) noexcept {
  try {
    make();
  } catch (...) {
  }
}

// Which blocks one attempt at writing carries.
struct BlockChoice {
  bool exif = false;
  bool iptc = false;
  bool xmp = false;
};

void UpdateExif(Exiv2::ExifData& exif, const MetadataUpdate& update) {
  if (update.resetOrientation) {
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it != exif.end()) *it = static_cast<uint16_t>(1);
  }
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(update.width);
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(update.height);
}

void UpdateXmp(Exiv2::XmpData& xmp, const MetadataUpdate& update) {
  const std::string width = std::to_string(update.width), height = std::to_string(update.height);
  const std::pair<const char*, std::string> kSizes[] = {{"Xmp.exif.PixelXDimension", width},
                                                        {"Xmp.exif.PixelYDimension", height},
                                                        {"Xmp.tiff.ImageWidth", width},
                                                        {"Xmp.tiff.ImageLength", height}};
  for (const auto& [key, value] : kSizes) {
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) it->setValue(value);
  }
  if (update.resetOrientation) {
    auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (it != xmp.end()) it->setValue("1");
  }
}

// One attempt: the chosen blocks written into a copy of from. Runs under the
// lock; throws on any failure.
bool WriteBlocks(const PhotoMetadata& metadata, BlockChoice choice, const MetadataUpdate& update,
                 const std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
  Exiv2::Image::AutoPtr image =
      Exiv2::ImageFactory::open(from.data(), static_cast<long>(from.size()));
  if (!image.get()) return false;
  image->readMetadata();  // the encoder's own: the profile, a TIFF's description of its pixels
  if (choice.exif) {
    Exiv2::ExifData source;
    Exiv2::ExifParser::decode(source, metadata.exif.data(),
                              static_cast<uint32_t>(metadata.exif.size()));
    Exiv2::ExifData exif = image->exifData();
    for (const Exiv2::Exifdatum& datum : source) exif[datum.key()].setValue(&datum.value());
    UpdateExif(exif, update);
    image->setExifData(exif);
  }
  if (choice.iptc) {
    Exiv2::IptcData iptc;
    if (Exiv2::IptcParser::decode(iptc, metadata.iptc.data(),
                                  static_cast<uint32_t>(metadata.iptc.size())) != 0)
      return false;
    image->setIptcData(iptc);
  }
  if (choice.xmp) {
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, metadata.xmp) != 0) return false;
    UpdateXmp(xmp, update);
    image->setXmpData(xmp);
  }
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  if (io.open() != 0) return false;
  const Exiv2::DataBuf bytes = io.read(static_cast<long>(io.size()));
  io.close();
  if (bytes.size_ <= 0) return false;
  to.assign(bytes.pData_, bytes.pData_ + bytes.size_);
  return true;
}

// exiv2 writes a TIFF's metadata into the directory that also describes its
// pixels, and damaged source tags there can leave a file that no longer
// opens: a write counts only when the file still does.
bool StillOpens(const std::vector<uint8_t>& file) {
  const CodecEntry* codec = SniffCodec(file.data(), std::min(file.size(), kSniffBytes));
  if (!codec) return false;
  CxMemFile stream(file.data(), file.size());
  ImageHeader header;
  return codec->probe(stream, header);
}

bool TryWrite(const PhotoMetadata& metadata, BlockChoice choice, const MetadataUpdate& update,
              std::vector<uint8_t>& encoded) {
  std::vector<uint8_t> written;
  if (!Guarded([&] { return WriteBlocks(metadata, choice, update, encoded, written); }))
    return false;
  if (!StillOpens(written)) return false;
  encoded = std::move(written);
  return true;
}

// Runs under the lock; throws on failure.
bool ReadBlocks(Exiv2::Image::AutoPtr image, PhotoMetadata& metadata) {
  if (!image.get()) return false;
  image->readMetadata();
  TakeBlock([&] { metadata.exif = ExifBlock(image->exifData(), image->byteOrder()); });
  TakeBlock([&] { metadata.iptc = IptcBlock(image->iptcData()); });
  // A packet exiv2 could not decode left no properties behind.
  if (!image->xmpData().empty() && image->xmpPacket().size() <= kMaxMetadataBlockBytes)
    metadata.xmp = image->xmpPacket();
  return true;
}

}  // namespace

bool FormatHoldsMetadata(uint32_t imageType) {
  return imageType == kFormatJpeg || imageType == kFormatPng || imageType == kFormatTiff ||
         ContainerMetadataTravelsWithImage(imageType);
}

bool ContainerMetadataTravelsWithImage(uint32_t imageType) {
  return imageType == kFormatWebp || imageType == kFormatHeif || imageType == kFormatAvif ||
         imageType == kFormatJxl;
}

PhotoMetadata MetadataFromBlocks(const std::vector<uint8_t>& exif, const std::string& xmp) {
  PhotoMetadata metadata;
  if (!exif.empty())
    Guarded([&] {
      Exiv2::ExifData data;
      const Exiv2::ByteOrder order =
          Exiv2::ExifParser::decode(data, exif.data(), static_cast<uint32_t>(exif.size()));
      metadata.exif = ExifBlock(data, order);
      return true;
    });
  if (!xmp.empty())
    Guarded([&] {
      Exiv2::XmpData data;
      if (Exiv2::XmpParser::decode(data, xmp) == 0 && !data.empty()) metadata.xmp = xmp;
      return true;
    });
  return metadata;
}

PhotoMetadata UpdatedBlocks(const PhotoMetadata& metadata, const MetadataUpdate& update) {
  PhotoMetadata updated;
  if (!metadata.exif.empty())
    Guarded([&] {
      Exiv2::ExifData exif;
      const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
          exif, metadata.exif.data(), static_cast<uint32_t>(metadata.exif.size()));
      UpdateExif(exif, update);
      updated.exif = ExifBlock(exif, order);
      return true;
    });
  if (!metadata.xmp.empty())
    Guarded([&] {
      Exiv2::XmpData xmp;
      if (Exiv2::XmpParser::decode(xmp, metadata.xmp) != 0) return false;
      UpdateXmp(xmp, update);
      std::string packet;
      if (Exiv2::XmpParser::encode(packet, xmp) == 0 && packet.size() <= kMaxMetadataBlockBytes)
        updated.xmp = std::move(packet);
      return true;
    });
  return updated;
}

bool ReadPhotoMetadata(const std::string& path, PhotoMetadata& metadata) {
  auto read = [&metadata](auto open) {
    metadata = PhotoMetadata{};
    if (Guarded([&] { return ReadBlocks(open(), metadata); })) return true;
    metadata = PhotoMetadata{};
    return false;
  };
  if (read([&] { return Exiv2::ImageFactory::open(path); })) return true;
  // exiv2 gives up on a whole JPEG when its EXIF block is damaged; the other
  // blocks are still worth having.
  CxIOFile file;
  std::vector<uint8_t> markers;
  return file.Open(path, "rb") && ReadJpegMarkersWithoutExif(file, markers) && read([&] {
           return Exiv2::ImageFactory::open(markers.data(), static_cast<long>(markers.size()));
         });
}

bool WritePhotoMetadata(const PhotoMetadata& metadata, const MetadataUpdate& update,
                        std::vector<uint8_t>& encoded) {
  if (metadata.Empty()) return true;
  const BlockChoice present{!metadata.exif.empty(), !metadata.iptc.empty(), !metadata.xmp.empty()};
  if (TryWrite(metadata, present, update, encoded)) return true;
  // Some block does not fit the output or does not decode: write the blocks
  // one at a time, each over the ones written before, and leave out those
  // that fail.
  for (bool BlockChoice::*block : {&BlockChoice::exif, &BlockChoice::iptc, &BlockChoice::xmp}) {
    if (!(present.*block)) continue;
    BlockChoice one;
    one.*block = true;
    TryWrite(metadata, one, update, encoded);
  }
  return false;
}
