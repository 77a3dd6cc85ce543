#include "codecs/png_glue.h"

#include <cstring>

namespace {

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* text = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::strncpy(text->message, message ? message : "", sizeof text->message - 1);
  text->message[sizeof text->message - 1] = '\0';
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<CxFile*>(png_get_io_ptr(png));
  if (file->Read(data, 1, length) != length) png_error(png, "unexpected end of file");
}

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<CxFile*>(png_get_io_ptr(png));
  if (file->Write(data, 1, length) != length) png_error(png, "write error");
}

void FlushData(png_structp) {}

}  // namespace

PngReadHandle::PngReadHandle(CxFile& in) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
  if (!png) return;
  info = png_create_info_struct(png);
  png_set_read_fn(png, &in, ReadData);
}

PngReadHandle::~PngReadHandle() { png_destroy_read_struct(&png, &info, nullptr); }

PngWriteHandle::PngWriteHandle(CxFile& out) {
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
  if (!png) return;
  info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WriteData, FlushData);
}

PngWriteHandle::~PngWriteHandle() { png_destroy_write_struct(&png, &info); }
