/*
 * Walks the chunks of a PNG from its signature to IEND and gathers EXIF, XMP and IPTC bytes from
 * them. An eXIf chunk is copied directly; a text chunk goes through Keyword and Wanted before
 * ReadText unpacks it, and TakeText then picks the field by keyword. A field that is already
 * filled is left alone, so file order decides between duplicates. Damaged text makes its chunk
 * count for nothing but does not stop the walk.
 */
#include "metadata/png_metadata_chunks.h"

#include <zlib.h>

#include <cstring>
#include <string_view>

#include "byte_order.h"
#include "metadata/exif_orientation.h"
#include "metadata/metadata.h"
#include "metadata/png_raw_profile.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A raw profile is hex text: two characters a byte, and line breaks.
constexpr size_t kMaxTextBytes = 2 * kMaxMetadataBlockBytes + 4096;

// zlib data inflated, refusing more than kMaxTextBytes.
bool Inflate(std::string_view in, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  out.clear();
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    // Tested after each buffer, so out exceeds the limit by at most one buffer before the loop
    // ends; this also turns a stream that just finished into a refusal.
    if (out.size() > kMaxTextBytes) rc = Z_MEM_ERROR;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
  }
  inflateEnd(&z);
  // Z_STREAM_END means that zlib saw the end of the stream and its checksum matched; partial text
  // may remain in out after a failure.
  return rc == Z_STREAM_END;
}

constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kRawProfile = "Raw profile type ";

// The keyword of a text chunk (tEXt, zTXt, iTXt); empty when damaged.
std::string_view Keyword(std::string_view chunk) {
  const size_t zero = chunk.find('\0');
  return zero == std::string_view::npos ? std::string_view() : chunk.substr(0, zero);
}

bool Wanted(std::string_view keyword) {
  return keyword == kXmpKeyword || keyword.substr(0, kRawProfile.size()) == kRawProfile;
}

// The text of a text chunk after its keyword; false when damaged.
bool ReadText(const char* type, std::string_view chunk, std::string& text) {
  // Needs a chunk whose keyword passed Wanted: that keyword is not empty, so a zero byte follows
  // it and the substr stays in range.
  std::string_view rest = chunk.substr(Keyword(chunk).size() + 1);
  if (std::strcmp(type, "tEXt") == 0) {
    text = std::string(rest);
    return true;
  }
  // The byte skipped is the compression method.
  if (std::strcmp(type, "zTXt") == 0) return !rest.empty() && Inflate(rest.substr(1), text);
  // iTXt: compression flag and method, then language and translated keyword.
  if (rest.size() < 2) return false;
  const bool compressed = rest[0] != 0;
  rest = rest.substr(2);
  for (int field = 0; field < 2; ++field) {
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return false;
    rest = rest.substr(end + 1);
  }
  if (!compressed) {
    text = std::string(rest);
    return true;
  }
  return Inflate(rest, text);
}

void TakeText(std::string_view keyword, const std::string& text, PngMetadataChunks& chunks) {
  std::vector<uint8_t> bytes;
  if (keyword == kXmpKeyword) {
    if (chunks.xmp.empty() && text.size() <= kMaxMetadataBlockBytes) chunks.xmp = text;
  } else if (keyword == "Raw profile type exif" || keyword == "Raw profile type APP1") {
    // A profile that fails to parse leaves exif empty, so a later chunk can still supply it.
    if (chunks.exif.empty() && ReadPngRawProfile(text, kMaxMetadataBlockBytes, bytes)) {
      // Some writers keep the JPEG segment's "Exif\0\0" in front.
      if (IsExifBlock(bytes.data(), bytes.size())) bytes.erase(bytes.begin(), bytes.begin() + 6);
      chunks.exif = std::move(bytes);
    }
  } else if (keyword == "Raw profile type iptc") {
    if (chunks.iptc.empty() && ReadPngRawProfile(text, kMaxMetadataBlockBytes, bytes))
      chunks.iptc = std::move(bytes);
  } else if (keyword == "Raw profile type xmp") {
    if (chunks.xmp.empty() && ReadPngRawProfile(text, kMaxMetadataBlockBytes, bytes))
      chunks.xmp.assign(bytes.begin(), bytes.end());
  }
}

}  // namespace

bool ReadPngMetadataChunks(const uint8_t* data, size_t size, PngMetadataChunks& chunks) {
  chunks = PngMetadataChunks{};
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return false;
  size_t at = sizeof kSignature;
  // Length, type and CRC take 12 bytes around the body; the CRC is stepped over, not compared.
  while (size - at >= 12) {
    const uint32_t length = LoadBe32(data + at);
    char type[5] = {};
    std::memcpy(type, data + at + 4, 4);
    // Compared by subtraction, which the loop condition keeps from wrapping; at + 12 + length
    // could overflow where size_t has 32 bits.
    if (length > size - at - 12) break;  // cut short: what came before counts
    const std::string_view body(reinterpret_cast<const char*>(data + at + 8), length);
    at += 12 + static_cast<size_t>(length);
    if (std::strcmp(type, "IEND") == 0) break;
    if (std::strcmp(type, "eXIf") == 0) {
      if (chunks.exif.empty() && length <= kMaxMetadataBlockBytes)
        chunks.exif.assign(body.begin(), body.end());
    } else if (std::strcmp(type, "tEXt") == 0 || std::strcmp(type, "zTXt") == 0 ||
               std::strcmp(type, "iTXt") == 0) {
      const std::string_view keyword = Keyword(body);
      std::string text;
      if (Wanted(keyword) && ReadText(type, body, text)) TakeText(keyword, text, chunks);
    }
  }
  return true;
}
