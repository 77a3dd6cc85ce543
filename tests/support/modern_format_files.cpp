/*
 * Turns a CxImage into encoded test files by calling each format's own library, and patches or
 * hand-packs bytes to get damaged files and headers with made-up sizes. The encoders share one
 * path: RgbRows unpacks the pixels into tight rows, the library compresses them, and the result
 * ends up in a vector the caller owns. WebP metadata is added afterwards by reassembling the
 * finished file, while HEIC, AVIF and JPEG XL take it in during encoding. The patching functions
 * change a copy of a finished file, and the WebP ones return an empty vector when the frame or
 * canvas chunk they look for is missing.
 */
#include "modern_format_files.h"

#include <avif/avif.h>
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Top-down red, green, blue (and alpha) bytes of a 24-bit image.
std::vector<uint8_t> RgbRows(const CxImage& image, bool alpha) {
  // Rows follow each other without padding, so a 2 x 2 image gives 12 bytes, or 16 with alpha.
  // Callers rely on this when they pass 4 * w as the row stride.
  const size_t step = alpha ? 4 : 3;
  std::vector<uint8_t> rows(step * image.GetWidth() * image.GetHeight());
  uint8_t* out = rows.data();
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    for (uint32_t x = 0; x < image.GetWidth(); ++x, out += step) {
      const RgbQuad c = image.GetPixelColor(x, y);
      out[0] = c.rgbRed;
      out[1] = c.rgbGreen;
      out[2] = c.rgbBlue;
      if (alpha) out[3] = c.rgbReserved;
    }
  return rows;
}

// Low byte first, so 0x0112 is stored as 12 01. PutLe32 sends its low half through here first to
// keep the same order.
void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, static_cast<uint16_t>(v));
  PutLe16(out, static_cast<uint16_t>(v >> 16));
}

// The bytes libwebp assembled, its buffer freed.
std::vector<uint8_t> TakeBytes(WebPData& data) {
  std::vector<uint8_t> bytes(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return bytes;
}

// Takes the finished file apart with the muxer and assembles it anew with the chunks. With nothing
// to add, the file comes back byte for byte; with metadata, the muxer writes the extended layout
// that such chunks need.
std::vector<uint8_t> WithWebpChunks(std::vector<uint8_t> file, const FixtureMetadata& m) {
  if (m.icc.empty() && m.exif.empty() && m.xmp.empty()) return file;
  const WebPData in{file.data(), file.size()};
  WebPMux* mux = WebPMuxCreate(&in, 1);
  auto set = [mux](const char* id, const void* bytes, size_t size) {
    const WebPData chunk{static_cast<const uint8_t*>(bytes), size};
    // Empty fields are skipped one by one, since a fixture may carry only some of them. The final
    // 1 has the muxer copy the bytes. Chunk names are exactly four characters, hence the space
    // that ends the XMP one.
    if (size) WebPMuxSetChunk(mux, id, &chunk, 1);
  };
  set("ICCP", m.icc.data(), m.icc.size());
  set("EXIF", m.exif.data(), m.exif.size());
  set("XMP ", m.xmp.data(), m.xmp.size());
  WebPData out{nullptr, 0};
  WebPMuxAssemble(mux, &out);
  WebPMuxDelete(mux);
  return TakeBytes(out);
}

// libheif's write callback. userdata is the vector that LibheifHeicFile hands to
// heif_context_write, and appending keeps the result right even if the data comes in several
// pieces.
heif_error AppendBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<std::vector<uint8_t>*>(userdata);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

// Lays the block out by hand: an 8-byte header, one directory with two 12-byte entries in
// ascending tag order, then the make's text. Offsets count from the first byte of the header,
// which is also the first byte returned.
std::vector<uint8_t> SmallExif(uint16_t orientation) {
  std::vector<uint8_t> t = {'I', 'I', 42, 0};
  PutLe32(t, 8);
  PutLe16(t, 2);  // entries
  // The terminating NUL is part of an ASCII value and of its count. The 9 bytes of this make
  // exceed the 4 an entry can hold, so the entry stores an offset instead.
  const std::string make = std::string(kSmallExifMake) + '\0';
  PutLe16(t, 0x010F);  // Make, ASCII, at the offset after the directory
  PutLe16(t, 2);
  PutLe32(t, static_cast<uint32_t>(make.size()));
  // Header 8, entry count 2, two entries 24 and next-directory offset 4 make 38, exactly where the
  // text is appended below. Adding an entry moves this offset by 12 and also changes the entry
  // count.
  PutLe32(t, 8 + 2 + 2 * 12 + 4);
  PutLe16(t, 0x0112);  // Orientation, SHORT, in the entry
  PutLe16(t, 3);
  PutLe32(t, 1);
  PutLe16(t, orientation);
  // A SHORT fills only the first two of the entry's four value bytes; these two zeros keep the
  // entry at 12 bytes.
  PutLe16(t, 0);
  PutLe32(t, 0);  // no next directory
  t.insert(t.end(), make.begin(), make.end());
  return t;
}

// The creator sits in an rdf:Seq because dc:creator is an ordered list. It is pasted in without
// XML escaping, so the constant must not hold characters such as & or <.
std::string SmallXmp() {
  return std::string(
             "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
             "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
             "<dc:creator><rdf:Seq><rdf:li>") +
         kSmallXmpCreator +
         "</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>"
         "<?xpacket end=\"w\"?>";
}

std::vector<uint8_t> LibwebpFile(const CxImage& image, Compression compression,
                                 const FixtureMetadata& metadata) {
  const std::vector<uint8_t> rgba = RgbRows(image, true);
  const int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
  uint8_t* out = nullptr;
  // Both calls allocate out, which WebPFree must release once the bytes are copied. The lossless
  // call uses libwebp's defaults, which may alter the colour under fully transparent pixels, so
  // exact comparison holds only for alpha and visible pixels.
  const size_t size = compression == Compression::Lossless
                          ? WebPEncodeLosslessRGBA(rgba.data(), w, h, 4 * w, &out)
                          : WebPEncodeRGBA(rgba.data(), w, h, 4 * w, 90, &out);
  std::vector<uint8_t> file(out, out + size);
  WebPFree(out);
  return WithWebpChunks(std::move(file), metadata);
}

// Needs at least one frame, since the first sets the canvas size, and a delay for each frame. The
// encoder takes start times rather than durations, so the delays are summed up: delays of 100 and
// 50 start the frames at 0 and 100 and end the animation at 150.
std::vector<uint8_t> LibwebpAnimation(const std::vector<CxImage>& frames,
                                      const std::vector<int>& delaysMs, int loops,
                                      const FixtureMetadata& metadata) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  options.anim_params.loop_count = loops;
  const int w = static_cast<int>(frames[0].GetWidth()), h = static_cast<int>(frames[0].GetHeight());
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  int timestamp = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = w;
    picture.height = h;
    // Must be set before the import, which then fills the ARGB buffer that lossless coding works
    // on instead of converting to YUV.
    picture.use_argb = 1;
    const std::vector<uint8_t> rgba = RgbRows(frames[i], true);
    WebPPictureImportRGBA(&picture, rgba.data(), 4 * w);
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += delaysMs[i];
  }
  // The null frame marks the end of the input. Its timestamp is what gives the last frame its
  // duration.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data{nullptr, 0};
  WebPAnimEncoderAssemble(encoder, &data);
  WebPAnimEncoderDelete(encoder);
  return WithWebpChunks(TakeBytes(data), metadata);
}

// The index counts the ANMF chunks in the file, so a frame that libwebp merged into the one before
// it has no number of its own. The bytes are searched as a string merely to have find at hand.
std::vector<uint8_t> WebpWithDamagedFrame(std::vector<uint8_t> animation, int frame) {
  const std::string text(animation.begin(), animation.end());
  size_t at = text.find("ANMF");
  for (int i = 0; i < frame && at != std::string::npos; ++i) at = text.find("ANMF", at + 4);
  // Past the VP8L chunk header (8 bytes) and the bitstream header (5).
  const size_t data = text.find("VP8L", at) + 8 + 5;
  if (at == std::string::npos || data + 4 > animation.size()) return {};
  // Overwriting in place keeps the file's length, so the chunk sizes stay true and a reader meets
  // the damage only when it decodes this frame.
  std::fill_n(animation.begin() + static_cast<std::ptrdiff_t>(data), 4, uint8_t{0xFF});
  return animation;
}

// When libwebp rejects the file, the image comes back as constructed, without pixels.
CxImage LibwebpDecode(const std::vector<uint8_t>& file) {
  int w = 0, h = 0;
  uint8_t* rgba = WebPDecodeRGBA(file.data(), file.size(), &w, &h);
  CxImage image;
  if (!rgba) return image;
  image.Create(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 24);
  image.AlphaCreate();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // libwebp gives red first while RgbQuad is filled blue first, so the outer colours change
      // places. The fourth byte carries alpha, which is why the alpha plane is created before this
      // loop.
      const uint8_t* p = rgba + 4 * (static_cast<size_t>(y) * w + x);
      image.SetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                          RgbQuad{p[2], p[1], p[0], p[3]});
    }
  WebPFree(rgba);
  return image;
}

// The order matters: the colour profile belongs to the picture and must be set before encoding,
// while EXIF and XMP attach to the image handle that encoding yields. Both must be in the context
// before it is written.
std::vector<uint8_t> LibheifHeicFile(const CxImage& image, const FixtureMetadata& metadata) {
  const bool alpha = image.AlphaIsValid();
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 90);
  heif_image* picture = nullptr;
  const int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
  heif_image_create(w, h, heif_colorspace_RGB,
                    alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &picture);
  heif_image_add_plane(picture, heif_channel_interleaved, w, h, 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
  const std::vector<uint8_t> rows = RgbRows(image, alpha);
  const size_t rowBytes = (alpha ? 4u : 3u) * static_cast<size_t>(w);
  // libheif chooses its own stride, which may exceed the row's bytes, so the tight rows are copied
  // one at a time.
  for (int y = 0; y < h; ++y)
    std::memcpy(plane + static_cast<size_t>(y) * stride, &rows[y * rowBytes], rowBytes);
  if (!metadata.icc.empty())
    heif_image_set_raw_color_profile(picture, "prof", metadata.icc.data(), metadata.icc.size());
  heif_image_handle* handle = nullptr;
  heif_context_encode_image(context, picture, encoder, nullptr, &handle);
  if (!metadata.exif.empty())
    heif_context_add_exif_metadata(context, handle, metadata.exif.data(),
                                   static_cast<int>(metadata.exif.size()));
  if (!metadata.xmp.empty())
    heif_context_add_XMP_metadata(context, handle, metadata.xmp.data(),
                                  static_cast<int>(metadata.xmp.size()));
  std::vector<uint8_t> file;
  heif_writer writer{1, AppendBytes};
  heif_context_write(context, &writer, &file);
  heif_image_handle_release(handle);
  heif_image_release(picture);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return file;
}

std::vector<uint8_t> LibavifFile(const CxImage& image, Compression compression,
                                 const FixtureMetadata& metadata) {
  const bool lossless = compression == Compression::Lossless;
  const bool alpha = image.AlphaIsValid();
  avifImage* picture =
      avifImageCreate(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), 8,
                      lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420);
  picture->yuvRange = AVIF_RANGE_FULL;
  // The identity matrix stores the colour channels as they are, avoiding the rounding of a YUV
  // conversion. It needs 4:4:4, because subsampling would discard samples, and full range, because
  // limited range would squeeze the values.
  picture->matrixCoefficients =
      lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
  if (!metadata.icc.empty())
    avifImageSetProfileICC(picture, metadata.icc.data(), metadata.icc.size());
  if (!metadata.exif.empty())
    avifImageSetMetadataExif(picture, metadata.exif.data(), metadata.exif.size());
  if (!metadata.xmp.empty())
    avifImageSetMetadataXMP(picture, reinterpret_cast<const uint8_t*>(metadata.xmp.data()),
                            metadata.xmp.size());
  std::vector<uint8_t> rows = RgbRows(image, true);
  avifRGBImage rgb;
  // Copies size and depth from picture, so it comes after those are set and before the fields
  // changed below.
  avifRGBImageSetDefaults(&rgb, picture);
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  // The rows have a fourth byte in either case. Ignoring it for an image without a valid alpha
  // plane keeps an alpha plane out of the file.
  rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
  rgb.pixels = rows.data();
  rgb.rowBytes = 4 * image.GetWidth();
  avifImageRGBToYUV(picture, &rgb);
  avifEncoder* encoder = avifEncoderCreate();
  encoder->speed = 9;
  // Equal bounds pin the quantizer. 0 is the lossless end of the scale, and works together with
  // the identity matrix and 4:4:4 above.
  encoder->minQuantizer = encoder->maxQuantizer = lossless ? 0 : 30;
  avifRWData output = AVIF_DATA_EMPTY;
  avifEncoderWrite(encoder, picture, &output);
  std::vector<uint8_t> file(output.data, output.data + output.size);
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  avifImageDestroy(picture);
  return file;
}

// libjxl expects its calls in this order: basic info, colour encoding, metadata boxes, frame,
// close, and only then output.
std::vector<uint8_t> LibjxlFile(const CxImage& image, Compression compression,
                                const FixtureMetadata& metadata, uint32_t orientation) {
  const bool alpha = image.AlphaIsValid();
  const bool lossless = compression == Compression::Lossless;
  const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
  JxlEncoder* enc = encoder.get();
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = image.GetWidth();
  info.ysize = image.GetHeight();
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.num_extra_channels = alpha ? 1 : 0;
  info.alpha_bits = alpha ? 8 : 0;
  // Lossless needs the original colour space kept, since otherwise libjxl converts to its own XYB,
  // which does not give back exact values.
  info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
  info.orientation = static_cast<JxlOrientation>(orientation);
  JxlEncoderSetBasicInfo(enc, &info);
  if (metadata.icc.empty()) {
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    JxlEncoderSetColorEncoding(enc, &srgb);
  } else {
    JxlEncoderSetICCProfile(enc, metadata.icc.data(), metadata.icc.size());
  }
  if (!metadata.exif.empty() || !metadata.xmp.empty()) {
    JxlEncoderUseContainer(enc, JXL_TRUE);
    JxlEncoderUseBoxes(enc);
    if (!metadata.exif.empty()) {
      // An Exif box starts with a 4-byte offset to the TIFF header.
      std::vector<uint8_t> box(4, 0);  // the TIFF header follows at once
      box.insert(box.end(), metadata.exif.begin(), metadata.exif.end());
      JxlEncoderAddBox(enc, "Exif", box.data(), box.size(), JXL_FALSE);
    }
    if (!metadata.xmp.empty())
      JxlEncoderAddBox(enc, "xml ", reinterpret_cast<const uint8_t*>(metadata.xmp.data()),
                       metadata.xmp.size(), JXL_FALSE);
    JxlEncoderCloseBoxes(enc);
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
  if (lossless)
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  else
    JxlEncoderSetFrameDistance(settings, 1.0f);
  JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3);
  const std::vector<uint8_t> rows = RgbRows(image, alpha);
  // The channel count must match both the rows and the alpha channel declared in the basic info.
  const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  JxlEncoderAddImageFrame(settings, &format, rows.data(), rows.size());
  JxlEncoderCloseInput(enc);
  std::vector<uint8_t> file(4096);
  uint8_t* next = file.data();
  size_t available = file.size();
  // The buffer doubles whenever it is too small: if all 4096 bytes are used, it grows to 8192 with
  // 4096 free. Resizing may move the data, so next is rebuilt from the count of used bytes.
  while (JxlEncoderProcessOutput(enc, &next, &available) == JXL_ENC_NEED_MORE_OUTPUT) {
    const size_t used = static_cast<size_t>(next - file.data());
    file.resize(file.size() * 2);
    next = file.data() + used;
    available = file.size() - used;
  }
  file.resize(static_cast<size_t>(next - file.data()));
  return file;
}

std::vector<uint8_t> WebpClaiming(std::vector<uint8_t> animation, uint32_t width, uint32_t height) {
  // RIFF header (12 bytes), then "VP8X", its size, flags (4 bytes) and the
  // canvas width and height less one, 24 bits each.
  if (animation.size() < 30 || std::memcmp(&animation[12], "VP8X", 4) != 0) return {};
  for (int i = 0; i < 3; ++i) {
    // Both fields are little-endian. A width of 65536 is stored as 65535, the bytes FF FF 00.
    // Sizes must be 1 to 2^24, as 0 would wrap round.
    animation[24 + i] = static_cast<uint8_t>((width - 1) >> (8 * i));
    animation[27 + i] = static_cast<uint8_t>((height - 1) >> (8 * i));
  }
  return animation;
}

std::vector<uint8_t> HeifClaiming(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
  auto putBe32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // Goes on after a match because a file can hold several such properties, for instance for tiles
  // or an alpha image. The bound leaves room for type, version, width and height, 16 bytes in all.
  for (size_t at = 0; at + 16 <= file.size(); ++at)
    if (std::memcmp(&file[at], "ispe", 4) == 0) {
      putBe32(at + 8, width);  // after the version and flags
      putBe32(at + 12, height);
    }
  return file;
}

// side must be 1 to 2^30, so that side - 1 fits its 30 bits without spilling into the ratio. bytes
// should be at least 7, the signature and five packed bytes, or the resize cuts the header.
std::vector<uint8_t> JxlHeaderClaiming(uint32_t side, size_t bytes) {
  std::vector<uint8_t> out = {0xFF, 0x0A};
  uint64_t bits = 0;
  int count = 0;
  // Fields are packed from the lowest bit up, each above the ones before it.
  auto put = [&](uint64_t value, int n) {
    bits |= value << count;
    count += n;
  };
  // SizeHeader (ISO/IEC 18181-1, D.2): not small; height less one as
  // U32(Bits(9), Bits(13), Bits(18), Bits(30)) with selector 3; ratio 1
  // (square pixels, so the width is the height). ImageMetadata: all_default.
  put(0, 1);
  put(3, 2);
  put(side - 1, 30);
  put(1, 3);
  put(1, 1);
  // The 37 bits take five rounds, the last byte being filled up with zeros. A side of 65536 gives
  // FE FF 07 00 12.
  while (count > 0) {
    out.push_back(static_cast<uint8_t>(bits));
    bits >>= 8;
    count -= 8;
  }
  out.resize(bytes, 0);
  return out;
}
