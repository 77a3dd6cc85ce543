/*
 * Reads a file's bytes once at construction and decodes from them when they are the whole file,
 * otherwise from the path.
 */
#include "source_read.h"

#include <new>

#include "io/cx_file.h"

SourceRead::SourceRead(const std::string& path) : m_path(path) {
  CxIOFile file;
  if (!file.Open(path, "rb")) return;
  const int64_t size = file.Size();
  if (size <= 0) return;
  m_whole = size <= kWholeSourceBytes;
  try {
    m_bytes.resize(static_cast<size_t>(HeldBytes(size)));
  } catch (const std::bad_alloc&) {
    m_bytes.clear();
    m_whole = false;
    return;
  }
  // A short read drops everything, so that Load goes to the path instead of decoding a truncated
  // copy.
  if (file.Read(m_bytes.data(), 1, m_bytes.size()) != m_bytes.size()) {
    m_bytes.clear();
    m_whole = false;
  }
}

// m_whole stays set after Release, so Load must come before it.
bool SourceRead::Load(CxImage& image, uint32_t imageType) const {
  return m_whole ? image.Decode(m_bytes.data(), m_bytes.size(), imageType)
                 : image.Load(m_path, imageType);
}

std::unique_ptr<CxFile> SourceRead::Open() const {
  if (m_whole) return std::make_unique<CxMemFile>(m_bytes.data(), m_bytes.size());
  auto file = std::make_unique<CxIOFile>();
  if (!file->Open(m_path, "rb")) return nullptr;
  return file;
}
