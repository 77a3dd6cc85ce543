// Loading and saving: format detection and dispatch to the codec table.
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "codecs/codec.h"
#include "image/cx_image.h"
#include "image/decoded_rows.h"
#include "io/cx_atomic_file.h"
#include "pixels/turn_upright.h"
#include "pixels/turned_rows.h"

namespace {

// Used when no codec can encode the image, and when an encoder fails though the writer reports no
// error.
constexpr const char* kCannotEncode = "无法编码图像";

// The codec to decode the stream with, the stream left where it stood; null
// with error set when there is none.
const CodecEntry* DecoderAt(CxFile& stream, uint32_t imageType, std::string& error) {
  // Taken before the sniffing read, which moves the stream; the codec must see the file from its
  // first byte.
  const int64_t start = stream.Tell();
  uint8_t head[kSniffBytes];
  // A file shorter than kSniffBytes is no error here: the codec is chosen from the n bytes that
  // were read.
  const size_t n = stream.Read(head, 1, sizeof head);
  const CodecEntry* codec = ChooseDecoder(head, n, imageType);
  if (!codec) {
    error = "unknown image format";
    return nullptr;
  }
  if (start < 0 || !stream.Seek(start, SEEK_SET)) {
    error = "stream cannot seek";
    return nullptr;
  }
  return codec;
}

}  // namespace

bool CxImage::Load(const std::string& path, uint32_t imageType) {
  CxIOFile file;
  if (!file.Open(path, "rb")) {
    // A failed open also drops the picture held before, as a failed decode does.
    Destroy();
    m_lastError = "cannot open file";
    return false;
  }
  return Decode(file, imageType);
}

bool CxImage::Decode(const uint8_t* data, size_t size, uint32_t imageType) {
  CxMemFile stream(data, size);
  return Decode(stream, imageType);
}

bool CxImage::Decode(CxFile& stream, uint32_t imageType) {
  Destroy();
  const CodecEntry* codec = DecoderAt(stream, imageType, m_lastError);
  if (!codec) return false;
  DecodeRequest request;
  request.frame = m_frame;
  request.minWidth = m_decodeMinWidth;
  request.minHeight = m_decodeMinHeight;
  request.autoOrient = m_autoOrient;
  // A codec that reports success but leaves no valid image counts as failed.
  if (!codec->decode(stream, *this, request) || !IsValid()) {
    // The codec's reason is copied before Destroy and put back after it, so it survives whatever
    // Destroy resets. Without a reason, the codec's name makes a general message.
    std::string why =
        m_lastError.empty() ? std::string(codec->name) + ": cannot decode" : m_lastError;
    Destroy();
    m_lastError = std::move(why);
    return false;
  }
  // The type comes from the codec that decoded the data, which need not be the imageType the
  // caller passed.
  m_type = codec->type;
  if (m_numFrames < 1) m_numFrames = 1;
  // Fills in the original size only where the codec set none. This comes before the turn below, so
  // it takes the width and height as decoded.
  if (m_origWidth == 0 || m_origHeight == 0) SetOriginalSize(m_width, m_height);
  // A picture that cannot be turned is dropped rather than returned lying on its side.
  if (m_autoOrient && !TurnUpright(*this)) {
    Destroy();
    m_lastError = "cannot turn the image upright";
    return false;
  }
  m_lastError.clear();
  return true;
}

// Gives a row source instead of a filled image; facts receives the type, the frame count and, on
// failure, the error. The error is gathered in a local string because facts is destroyed once more
// before a null result.
std::unique_ptr<DecodedRows> DecodeRows(CxFile& stream, uint32_t imageType, CxImage& facts,
                                        const DecodeRequest& request) {
  facts.Destroy();
  std::string error;
  const CodecEntry* codec = DecoderAt(stream, imageType, error);
  if (codec && !codec->decodeRows) error = std::string(codec->name) + ": cannot decode as rows";
  std::unique_ptr<DecodedRows> rows;
  if (codec && codec->decodeRows) {
    // An exhausted memory becomes an ordinary error on facts, which the test below copies like any
    // other codec's reason.
    try {
      rows = codec->decodeRows(stream, facts, request);
    } catch (const std::bad_alloc&) {
      rows.reset();
      facts.SetLastError("out of memory");
    }
    if (!rows)
      error = facts.GetLastError().empty() ? std::string(codec->name) + ": cannot decode"
                                           : facts.GetLastError();
  }
  if (!rows) {
    facts.Destroy();
    facts.SetLastError(error);
    return nullptr;
  }
  facts.SetType(codec->type);
  // Codecs that do not count frames leave this below 1; a decoded file has at least one.
  if (facts.GetNumFrames() < 1) facts.SetNumFrames(1);
  return rows;
}

// Leaves no reason on failure, as the image is const; Save works one out from the writer's status.
bool CxImage::Encode(CxFile& stream, uint32_t imageType) const {
  const CodecEntry* codec = FindCodec(imageType);
  if (!codec || !codec->encode || !IsValid()) return false;
  return codec->encode(stream, *this);
}

bool CxImage::EncodeTurned(CxFile& stream, uint32_t imageType, ImageTurn turn) const {
  const CodecEntry* codec = FindCodec(imageType);
  if (!codec || !codec->encodeRows || !IsValid()) return false;
  // Held in an optional so that it can be built inside the try block and still live for the
  // encoder call after it.
  std::optional<TurnedRows> rows;
  try {
    rows.emplace(*this, turn);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return codec->encodeRows(stream, *rows);
}

bool CxImage::Save(const std::string& path, uint32_t imageType) const {
  FileResult reason;
  return Save(path, imageType, reason);
}

bool CxImage::Save(const std::string& path, uint32_t imageType, FileResult& reason) const {
  const CodecEntry* codec = FindCodec(imageType);
  // Checked before the writer opens, so an unsupported format or an empty image touches no file.
  if (!codec || !codec->encode || !IsValid()) {
    reason = FileResult::Failure(FileErrorCode::Other, kCannotEncode);
    return false;
  }
  AtomicFileWriter writer(path);
  reason = writer.Open();
  if (!reason) return false;
  // Encoded bytes pass through this adapter into the writer, whose status therefore tells a failed
  // write from a failed encoder.
  CxAtomicFile stream(writer);
  if (!Encode(stream, imageType)) {
    // A stream that refused bytes says why; otherwise the encoder gave up.
    reason = writer.Status().Ok() ? FileResult::Failure(FileErrorCode::Other, kCannotEncode)
                                  : writer.Status();
    return false;  // the writer discards the temporary
  }
  // Reached only when the whole image was encoded; a failure to commit is a failure to save.
  reason = writer.Commit();
  return reason.Ok();
}
