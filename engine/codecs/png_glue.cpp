/*
 * Connects libpng's callbacks to CxFile and carries its fatal errors back to the caller's setjmp
 * point. Bytes read also pass through a chunk tracker, which works out the iCCP checksum on its
 * own while libpng consumes the file.
 */
#include "codecs/png_glue.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "byte_order.h"

namespace {

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* text = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::strncpy(text->message, message ? message : "", sizeof text->message - 1);
  // strncpy adds no terminator once it has copied its limit of 199 characters.
  text->message[sizeof text->message - 1] = '\0';
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* handle = static_cast<PngReadHandle*>(png_get_io_ptr(png));
  if (handle->in->Read(data, 1, length) != length) png_error(png, "unexpected end of file");
  // Reached only after a full read, since png_error does not return.
  handle->chunks.Saw(data, length);
}

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<CxFile*>(png_get_io_ptr(png));
  if (file->Write(data, 1, length) != length) png_error(png, "write error");
}

void FlushData(png_structp) {}

}  // namespace

// Calls may split or span fields, so m_have carries the progress: 10 bytes at the start finish the
// 8-byte signature and leave 2 in Head.
void PngChunkWatch::Saw(const uint8_t* data, size_t length) {
  constexpr uint32_t kIccp = 0x69434350;
  while (length > 0) {
    const uint32_t phaseBytes = m_phase == Phase::Signature ? 8
                                : m_phase == Phase::Head    ? 8
                                : m_phase == Phase::Data    ? m_length
                                                            : 4;
    const auto take = static_cast<uint32_t>(std::min<size_t>(length, phaseBytes - m_have));
    if (m_phase == Phase::Head || m_phase == Phase::Checksum)
      std::memcpy(m_field + m_have, data, take);
    else if (m_phase == Phase::Data)
      m_crc = static_cast<uint32_t>(libdeflate_crc32(m_crc, data, take));
    m_have += take;
    data += take;
    length -= take;
    if (m_have < phaseBytes) return;
    m_have = 0;
    switch (m_phase) {
      case Phase::Signature: m_phase = Phase::Head; break;
      case Phase::Head:
        m_length = LoadBe32(m_field);
        m_type = LoadBe32(m_field + 4);
        // A chunk's checksum covers its type and data but not its length, so it starts at the
        // fifth byte.
        m_crc = static_cast<uint32_t>(libdeflate_crc32(0, m_field + 4, 4));
        m_phase = m_length > 0 ? Phase::Data : Phase::Checksum;
        break;
      case Phase::Data: m_phase = Phase::Checksum; break;
      case Phase::Checksum:
        // Once set, the flag stays set; mismatches in other chunks are left to libpng.
        if (m_type == kIccp && LoadBe32(m_field) != m_crc) m_profileDamaged = true;
        m_phase = Phase::Head;
        break;
    }
  }
}

PngReadHandle::PngReadHandle(CxFile& file) : in(&file) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
  if (!png) return;
  info = png_create_info_struct(png);
  // libpng keeps this address, so the handle must stay in place while reading.
  png_set_read_fn(png, this, ReadData);
}

PngReadHandle::~PngReadHandle() { png_destroy_read_struct(&png, &info, nullptr); }

PngWriteHandle::PngWriteHandle(CxFile& out) {
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
  if (!png) return;
  info = png_create_info_struct(png);
  // Only a pointer to the stream is kept, so it must outlive the writing.
  png_set_write_fn(png, &out, WriteData, FlushData);
}

PngWriteHandle::~PngWriteHandle() { png_destroy_write_struct(&png, &info); }
