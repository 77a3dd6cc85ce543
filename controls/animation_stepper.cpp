/*
 * Draws an animation's frames onto a shared canvas and takes each off again as its disposal asks.
 * RenderFrame saves the area that Dispose later restores, so the two must alternate on the same
 * frame. Each public step that touches the canvas takes its lock itself, so callers must not hold
 * it.
 */
#include "animation_stepper.h"

#include <QPainter>

#include "image/qt_bridge.h"

// A delay of 4 gives 100 ms, 5 gives 50 ms.
int FrameShowMilliseconds(int32_t delay) { return delay < 5 ? 100 : delay * 10; }

int DurationShowMilliseconds(int32_t durationMs) { return durationMs <= 10 ? 100 : durationMs; }

int AnimationFrame::ShowMilliseconds() const {
  return durationMs >= 0 ? DurationShowMilliseconds(durationMs) : FrameShowMilliseconds(delay);
}

QRect AnimationStepper::ClippedRect(const AnimationFrame& frame) const {
  return frame.Rect().intersected(m_canvas.image.rect());
}

void AnimationStepper::Begin() {
  const std::lock_guard<std::mutex> hold(m_canvas.lock);
  Dispose();
}

bool AnimationStepper::RenderFrame() {
  const AnimationFrame& frame = Current();
  const std::lock_guard<std::mutex> hold(m_canvas.lock);
  if (frame.disposal == 3) {
    m_saveRect = ClippedRect(frame);
    m_saveArea = m_canvas.image.copy(m_saveRect);
  }
  if (frame.picture.isNull() || m_canvas.image.isNull()) return false;
  QPainter painter(&m_canvas.image);
  painter.drawImage(frame.Rect(), frame.picture);
  return true;
}

void AnimationStepper::Advance() {
  const std::lock_guard<std::mutex> hold(m_canvas.lock);
  // Must precede the index change, since Dispose works on the current frame.
  Dispose();
  if (++m_index < m_frames.size()) return;
  m_index = 0;
  m_canvas.image.fill(QColorFromColorRef(m_canvas.background));
}

// Called with the canvas locked.
void AnimationStepper::Dispose() {
  const AnimationFrame& frame = Current();
  if (frame.disposal == 2) {
    QPainter painter(&m_canvas.image);
    painter.fillRect(ClippedRect(frame), QColorFromColorRef(m_canvas.background));
  } else if (frame.disposal == 3 && !m_saveArea.isNull()) {
    QPainter painter(&m_canvas.image);
    // Replaces the pixels instead of blending them over the frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(m_saveRect.topLeft(), m_saveArea);
    // Emptied so that a following Begin cannot restore it twice.
    m_saveArea = QImage();
  }
}
