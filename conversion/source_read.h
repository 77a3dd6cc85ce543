#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/cx_image.h"
#include "io/cx_file.h"

// One read of a source file, shared by the decoder and the metadata reader.
// A file up to kWholeSourceBytes is held whole; of a larger one only the
// head is held, which holds a JPEG's or PNG's metadata (not a trailer, nor a
// TIFF's tags), and the decoder reads the file itself, so memory stays
// bounded.
class SourceRead {
 public:
  static constexpr int64_t kWholeSourceBytes = int64_t{256} << 20;
  static constexpr int64_t kHeadBytes = int64_t{16} << 20;

  // The bytes held of a file of fileSize bytes.
  static int64_t HeldBytes(int64_t fileSize) {
    return fileSize <= kWholeSourceBytes ? fileSize : kHeadBytes;
  }

  explicit SourceRead(const std::string& path);

  bool Load(CxImage& image, uint32_t imageType) const;
  // A stream of the file for a decoder of its own, which may read it while
  // it works (as rows): over the bytes held when they are the whole file
  // (they stay held until Release), else over the file itself; null when it
  // cannot be opened.
  std::unique_ptr<CxFile> Stream() const;
  // The bytes held: the whole file, or its head; empty when it could not
  // be read.
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  // Lets go of the bytes once the decoder and the metadata reader are done.
  void Release() { std::vector<uint8_t>().swap(m_bytes); }

 private:
  std::string m_path;
  std::vector<uint8_t> m_bytes;
  bool m_whole = false;
};
