/*
 * Replays GIF frames onto one persistent 24-bit canvas with an alpha plane. Begin must succeed
 * before Compose, which first undoes the previous frame as its disposal asks, then draws the new
 * one and copies the canvas out. Each call leaves its rectangle, disposal and saved canvas for the
 * next, so frames must come in playing order.
 */
#include "gif_canvas.h"

#include <algorithm>
#include <cstring>

#include "image/pixel_rows.h"

namespace {

constexpr int32_t kRestoreBackground = 2;
constexpr int32_t kRestorePrevious = 3;

}  // namespace

bool GifCanvas::Begin(uint32_t width, uint32_t height) {
  // With the disposal back at 0, the first Compose cannot restore a canvas saved during an earlier
  // animation.
  m_lastDisposal = 0;
  m_last = Rect{};
  if (!m_canvas.Create(width, height, 24) || !m_canvas.AlphaCreate()) return false;
  for (uint32_t y = 0; y < height; ++y) std::memset(m_canvas.AlphaScanLine(y), 0, width);
  return true;
}

void GifCanvas::Dispose() {
  if (m_lastDisposal == kRestorePrevious && m_saved.IsValid()) {
    m_canvas = m_saved;
  } else if (m_lastDisposal == kRestoreBackground) {
    for (int64_t y = m_last.top; y < m_last.bottom; ++y) {
      const auto row = static_cast<uint32_t>(y);
      const auto left = static_cast<size_t>(m_last.left);
      const auto width = static_cast<size_t>(m_last.right - m_last.left);
      std::memset(m_canvas.ScanLine(row) + 3 * left, 0, 3 * width);
      std::memset(m_canvas.AlphaScanLine(row) + left, 0, width);
    }
  }
}

bool GifCanvas::Compose(const CxImage& frame, CxImage& shown) {
  if (!m_canvas.IsValid()) return false;
  Dispose();
  const int64_t w = m_canvas.GetWidth(), h = m_canvas.GetHeight();
  m_last.left = std::clamp<int64_t>(frame.GetXOffset(), 0, w);
  m_last.top = std::clamp<int64_t>(frame.GetYOffset(), 0, h);
  // The sum is made in 64 bits so that offset plus width cannot overflow. On a screen 100 wide, a
  // frame 20 wide at offset 90 gets left 90 and right 100: ten columns are drawn.
  m_last.right = std::clamp<int64_t>(int64_t{frame.GetXOffset()} + frame.GetWidth(), 0, w);
  m_last.bottom = std::clamp<int64_t>(int64_t{frame.GetYOffset()} + frame.GetHeight(), 0, h);
  m_lastDisposal = frame.GetDisposalMethod();
  // Saved after Dispose and before drawing, so it holds what lies under this frame.
  if (m_lastDisposal == kRestorePrevious) m_saved = m_canvas;
  try {
    RowReader reader(frame);
    std::vector<uint8_t> row(4 * static_cast<size_t>(frame.GetWidth()));
    for (int64_t y = m_last.top; y < m_last.bottom; ++y) {
      reader.Bgra(static_cast<uint32_t>(y - frame.GetYOffset()), row.data());
      uint8_t* out = m_canvas.ScanLine(static_cast<uint32_t>(y));
      uint8_t* alpha = m_canvas.AlphaScanLine(static_cast<uint32_t>(y));
      for (int64_t x = m_last.left; x < m_last.right; ++x) {
        const uint8_t* p = &row[4 * static_cast<size_t>(x - frame.GetXOffset())];
        if (p[3] == 0) continue;  // a transparent pixel shows the canvas
        std::memcpy(out + 3 * x, p, 3);
        alpha[x] = 255;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  shown = m_canvas;
  return shown.IsValid();
}
