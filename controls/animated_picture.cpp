#include "animated_picture.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "animation_stepper.h"
#include "image/qt_bridge.h"
#include "picture_frames.h"
#include "pictures.h"

namespace {

// A bigger file is refused before it is read: no picture the pixel limit
// allows needs that many bytes.
constexpr qint64 kMaxFileBytes = qint64{512} << 20;

constexpr ColorRef kWhite = 0x00FFFFFF;

}  // namespace

// The UI thread alone loads, starts, stops and releases; while the drawing
// thread runs, it alone uses the stepper and reads the frames, and both
// threads reach the canvas only under its lock. `stop` is guarded by
// `stopLock`; `wake` ends the drawing thread's wait at once.
struct CAnimatedPicture::State {
  PictureFrames picture;
  bool prepared = false;  // the canvas exists; drawing is allowed
  AnimationCanvas canvas;
  std::unique_ptr<AnimationStepper> stepper;  // for two or more frames

  std::thread drawing;
  std::mutex stopLock;
  std::condition_variable wake;
  bool stop = false;
};

CAnimatedPicture::CAnimatedPicture(QWidget* parent)
    : QWidget(parent), m_state(std::make_unique<State>()) {}

CAnimatedPicture::~CAnimatedPicture() { ReleasePicture(); }

bool CAnimatedPicture::LoadFromFile(const std::string& path) {
  ReleasePicture();
  const QString name = QString::fromStdString(path);
  // Only regular files: opening a named pipe would wait for a writer.
  if (!QFileInfo(name).isFile()) return false;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size <= 0 || size > kMaxFileBytes) return false;
  const QByteArray bytes = file.read(size);
  if (bytes.size() != size) return false;
  return LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()));
}

bool CAnimatedPicture::LoadFromResource(int id, const QString& type) {
  ReleasePicture();
  const QByteArray bytes = res::LoadResourceData(id, type);
  if (bytes.isEmpty()) return false;
  return LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()));
}

bool CAnimatedPicture::LoadFromMemory(const uint8_t* bytes, size_t count) {
  ReleasePicture();
  if (!DecodePictureFrames(bytes, count, m_state->picture) || !Prepare()) {
    ReleasePicture();
    return false;
  }
  return true;
}

bool CAnimatedPicture::Prepare() {
  State& s = *m_state;
  const QSize size = s.picture.size;
  // The canvas holds picture pixels; shown pixel for pixel on a
  // high-density screen, the widget is that many device pixels.
  const qreal ratio = devicePixelRatioF();
  resize(static_cast<int>(std::ceil(size.width() / ratio)),
         static_cast<int>(std::ceil(size.height() / ratio)));
  {
    const std::lock_guard<std::mutex> hold(s.canvas.lock);
    s.canvas.image = QImage(size, QImage::Format_RGB32);
    if (s.canvas.image.isNull()) return false;
    const QPalette system = QGuiApplication::palette();
    s.canvas.background = ColorRefFromQColor(system.color(QPalette::Button));
    s.canvas.image.fill(system.color(QPalette::Window));
  }
  if (s.picture.frames.size() >= 2)
    s.stepper = std::make_unique<AnimationStepper>(s.picture.frames, s.canvas);
  s.prepared = true;
  return true;
}

bool CAnimatedPicture::StartDisplay() {
  State& s = *m_state;
  if (!s.prepared) return false;
  if (s.stepper) {
    if (!s.drawing.joinable()) s.drawing = std::thread([this] { Play(); });
    return false;
  }
  const bool drawn = DrawOnce();
  update();
  return drawn;
}

bool CAnimatedPicture::DrawOnce() {
  State& s = *m_state;
  const bool oneFrame = s.picture.frames.size() == 1;
  const QImage& picture = oneFrame ? s.picture.frames.front().picture : s.picture.single;
  const std::lock_guard<std::mutex> hold(s.canvas.lock);
  if (picture.isNull()) return false;
  QPainter painter(&s.canvas.image);
  painter.drawImage(oneFrame ? s.picture.frames.front().Rect() : s.canvas.image.rect(), picture);
  return true;
}

// The drawing thread.
void CAnimatedPicture::Play() {
  State& s = *m_state;
  const auto stopped = [&s] { return s.stop; };
  s.stepper->Begin();
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(s.stopLock);
      if (s.stop) return;
    }
    if (s.stepper->RenderFrame())
      QMetaObject::invokeMethod(
          this, [this] { update(); }, Qt::QueuedConnection);
    {
      std::unique_lock<std::mutex> lock(s.stopLock);
      const std::chrono::milliseconds delay(s.stepper->ShowMilliseconds());
      if (s.wake.wait_for(lock, delay, stopped)) return;
    }
    s.stepper->Advance();
  }
}

void CAnimatedPicture::StopAnimation() {
  State& s = *m_state;
  if (!s.drawing.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(s.stopLock);
    s.stop = true;
  }
  s.wake.notify_all();
  // Every step of the thread is short and it looks at the flag between
  // them, so it ends soon; it must have ended before anything it uses goes.
  s.drawing.join();
  const std::lock_guard<std::mutex> lock(s.stopLock);
  s.stop = false;
}

void CAnimatedPicture::ReleasePicture() {
  StopAnimation();
  State& s = *m_state;
  s.stepper.reset();
  s.picture = PictureFrames{};
  s.prepared = false;
  const std::lock_guard<std::mutex> hold(s.canvas.lock);
  s.canvas.image = QImage();
  s.canvas.background = kWhite;
}

void CAnimatedPicture::SetCanvasColour(ColorRef colour) {
  State& s = *m_state;
  if (!s.prepared) return;
  {
    const std::lock_guard<std::mutex> hold(s.canvas.lock);
    s.canvas.background = colour;
    s.canvas.image.fill(QColorFromColorRef(colour));
  }
  update();
}

int CAnimatedPicture::FrameCount() const {
  return static_cast<int>(m_state->picture.frames.size());
}

bool CAnimatedPicture::IsPlaying() const { return m_state->drawing.joinable(); }

void CAnimatedPicture::paintEvent(QPaintEvent* /*event*/) {
  State& s = *m_state;
  if (!s.prepared) return;
  QPainter painter(this);
  const qreal ratio = devicePixelRatioF();
  const std::lock_guard<std::mutex> hold(s.canvas.lock);
  const QSizeF logical = QSizeF(s.canvas.image.size()) / ratio;
  painter.drawImage(QRectF(QPointF(0, 0), logical), s.canvas.image);
}
