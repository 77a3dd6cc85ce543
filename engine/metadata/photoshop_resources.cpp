/*
 * Walks a stream of image resource blocks and records where each lies, and appends new blocks to
 * such a stream. The reader stores offsets instead of copies, so its results mean something only
 * together with the same bytes. It moves on by the computed end of each block, and what is left
 * after the loop decides between true and false.
 */
#include "metadata/photoshop_resources.h"

#include <algorithm>
#include <cstring>

#include "byte_order.h"
namespace {

// Photoshop writes "8BIM"; these older signatures are read as well.
constexpr const char* kSignatures[] = {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"};
// That is 4 + 2 + 2 + 4 bytes; with that many left, the signature, id and name length can be read
// without a further check.
constexpr size_t kSmallestBlock = 12;  // signature, id, empty name, size

bool HasSignature(const uint8_t* p) {
  return std::any_of(std::begin(kSignatures), std::end(kSignatures),
                     [p](const char* s) { return std::memcmp(p, s, 4) == 0; });
}

bool OnlyZeros(const uint8_t* p, size_t size) {
  return std::all_of(p, p + size, [](uint8_t b) { return b == 0; });
}

}  // namespace

bool ReadPhotoshopResources(const uint8_t* stream, size_t size,
                            std::vector<PhotoshopResource>& resources) {
  resources.clear();
  size_t at = 0;
  while (size - at >= kSmallestBlock && HasSignature(stream + at)) {
    PhotoshopResource r;
    r.at = at;
    r.id = LoadBe16(stream + at + 4);
    // The name: a length byte and the characters, padded to an even length.
    const size_t nameBytes = (1 + static_cast<size_t>(stream[at + 6]) + 1) & ~size_t{1};
    const size_t sizeAt = at + 6 + nameBytes;
    // A name of up to 255 bytes can reach past the end, so sizeAt is compared first; the
    // subtraction would wrap otherwise.
    if (sizeAt > size || size - sizeAt < 4) break;
    r.dataAt = sizeAt + 4;
    r.dataBytes = LoadBe32(stream + sizeAt);
    if (r.dataBytes > size - r.dataAt) break;
    // Five data bytes take six in the stream, but the last block may lack its padding byte, hence
    // the limit to size.
    const size_t end = std::min(size, r.dataAt + r.dataBytes + (r.dataBytes & 1));
    r.bytes = end - at;
    resources.push_back(r);
    at = end;
  }
  return OnlyZeros(stream + at, size - at);
}

void AppendPhotoshopResource(std::vector<uint8_t>& stream, uint16_t id, const uint8_t* data,
                             size_t size) {
  const auto n = static_cast<uint32_t>(size);
  stream.insert(stream.end(),
                {'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0,
                 static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                 static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  stream.insert(stream.end(), data, data + size);
  if (size & 1) stream.push_back(0);
}
