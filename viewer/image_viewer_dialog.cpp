/*
 * Shows a list of pictures full screen, one at a time, and lets keys, wheel, context menu and a
 * timer move through them. Navigation and zoom change the state first and then call ShowImage,
 * which finds or decodes the picture and either lays it out for paintEvent or hands it to a child
 * control that plays animations and the error picture. Picture layout and scroll positions are in
 * device pixels. The path list, mode and start index must be set before the first show, when
 * OnInitDialog reads the settings and shows the starting picture.
 */
#include "image_viewer_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "animated_picture.h"
#include "background_colour_dialog.h"
#include "cursors.h"
#include "dialog_builder.h"
#include "resource_ids.h"
#include "settings_table.h"
#include "slide_show_delay_dialog.h"
#include "viewer_menu.h"
#include "wait_cursor.h"

namespace ids = res::viewer_dlg;

namespace {

constexpr ColorRef kAnimationCanvas = 0xFFFFFF;  // white
constexpr int kWheelNotch = 120;

// The screen of the window the user works in, else the one under the pointer.
QScreen* ScreenToOpenOn() {
  if (const QWidget* active = QApplication::activeWindow()) return active->screen();
  if (QScreen* under = QGuiApplication::screenAt(QCursor::pos())) return under;
  return QGuiApplication::primaryScreen();
}

QColor ToQColor(ColorRef c) { return QColor(ColorRefRed(c), ColorRefGreen(c), ColorRefBlue(c)); }

}  // namespace

CImageViewerDialog::CImageViewerDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent), m_store(store), m_hCursor(Qt::ArrowCursor) {
  res::BuildDialog(*this, res::dialog::kViewer,
                   [this](const res::ControlTemplate& control, QWidget* dialog) -> QWidget* {
                     if (control.id != ids::kAnimation) return nullptr;
                     return m_animation = new CAnimatedPicture(dialog);
                   });
  m_animation->hide();
  // Every paint covers its whole area, so nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, moves arrive only while a button is held, and the cursor would not change as
  // the pointer enters or leaves a pannable picture.
  setMouseTracking(true);
  // OnInitDialog takes its size from screen(), so the screen is chosen before the first show.
  setScreen(ScreenToOpenOn());
  // Keys reach the viewer before any of its children.
  qApp->installEventFilter(this);
}

CImageViewerDialog::~CImageViewerDialog() { qApp->removeEventFilter(this); }

void CImageViewerDialog::showEvent(QShowEvent* event) {
  // The flag is set before the call, so a show event that arrives during OnInitDialog cannot run
  // it twice.
  if (!m_bInitialised) {
    m_bInitialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CImageViewerDialog::OnInitDialog() {
  m_bFullSize = settings::Read(m_store, settings::kViewFullSize) != 0;
  m_nSlideDelay = settings::Read(m_store, settings::kSlideShowDelay);
  m_crBackground = ReadBackgroundColour(m_store);
  const QScreen* shownOn = screen();
  const QRect geometry = shownOn->geometry();
  const qreal ratio = shownOn->devicePixelRatio();
  // Qt gives the geometry in logical pixels. At a ratio of 1.25, a width of 1536 becomes 1920
  // device pixels; rounding keeps a product just short of a whole number from losing a pixel.
  m_nScreenWidth = static_cast<int>(std::lround(geometry.width() * ratio));
  m_nScreenHeight = static_cast<int>(std::lround(geometry.height() * ratio));
  m_bDragging = m_bSlideShow = m_bAnimation = m_bOpenError = m_bDecodeError = m_bZoomed = false;
  m_fZoom = 1.0f;
  m_rcCanvas = {0, 0, m_nScreenWidth, m_nScreenHeight};
  setGeometry(geometry);
  setWindowState(windowState() | Qt::WindowFullScreen);
  // The limit is one screen's worth of pixels, 2,073,600 for 1920 x 1080. The cast comes first so
  // that the product is computed as a qsizetype, not an int.
  m_canvas.SetScaledLimit(static_cast<qsizetype>(m_nScreenWidth) * m_nScreenHeight);
  // Must exist before ShowImage, whose requests carry it to the decoder.
  if (m_bPreview) m_preview = std::make_shared<const PreviewSteps>(m_options);
  ShowImage(m_nIndex);
}

// --- showing a picture ----------------------------------------------------

void CImageViewerDialog::ShowImage(int index) {
  if (index < 0 || index >= Count()) return;
  m_bDragging = false;
  const std::string path = (*m_pPaths)[static_cast<size_t>(index)];
  const SourceStamp stamp = StampSource(path);
  // A missing file drops the old picture, so that it is not reused, and returns without preloading
  // the neighbours.
  if (!stamp.exists) {
    m_image.reset();
    ShowErrorPicture(ViewerPicture::Kind::Missing);
    return;
  }
  // m_bAnimation is also set while the error picture shows, so this clears the control and the
  // error flags after either. With the flag cleared, paintEvent draws still pictures again.
  if (m_bAnimation) {
    m_animation->ReleasePicture();
    m_animation->hide();
    m_bOpenError = m_bDecodeError = m_bAnimation = false;
  }
  m_image = PictureFor(path, stamp);
  m_preloader.SetShown(m_image);
  switch (m_image->kind) {
    case ViewerPicture::Kind::Missing:  // gone while it was read
    case ViewerPicture::Kind::Undecodable: ShowErrorPicture(m_image->kind); break;
    case ViewerPicture::Kind::Animation: PlayAnimation(path); break;
    case ViewerPicture::Kind::Still:
      LayOutImage();
      update();
      UpdateCursor();
      break;
  }
  PreloadAround(index);
}

PictureRequest CImageViewerDialog::RequestForView() const {
  PictureRequest request;
  // Only a fitted view names a screen, which allows a JPEG to be shrunk on load. Zoom and actual
  // size need every pixel and leave fitScreen empty.
  if (!m_bZoomed && !m_bFullSize) request.fitScreen = Screen();
  // The preview applies to a picture as decoded, wherever it is decoded; a
  // multi-frame GIF or WebP previewed into a format other than GIF or WebP
  // shows its first frame.
  request.preview = m_preview;
  request.animations = !m_preview || m_preview->KeepsAnimation();
  return request;
}

// The picture shown is kept while its file is unchanged; then the preloaded
// one; else the file is decoded now.
std::shared_ptr<const ViewerPicture> CImageViewerDialog::PictureFor(const std::string& path,
                                                                    const SourceStamp& stamp) {
  const PictureRequest request = RequestForView();
  // A picture shrunk for the fitted view fails Satisfies on the first zoom step and is fetched
  // again in full. Further steps then reuse it as long as the path and stamp match.
  if (m_image && m_image->path == path && m_image->stamp == stamp && Satisfies(*m_image, request))
    return m_image;
  if (auto cached = m_preloader.Take(path, stamp, request)) return cached;
  const ui::WaitCursor wait;
  return std::make_shared<const ViewerPicture>(DecodeViewerPicture(path, request));
}

// A file that is gone greys copy, move and delete; one that exists but
// cannot be decoded keeps them, so that it can be deleted.
void CImageViewerDialog::ShowErrorPicture(ViewerPicture::Kind why) {
  // The error picture is a GIF played in the animation control, so it counts as an animation:
  // paintEvent fills only the background, and zooming is off.
  m_bAnimation = true;
  m_bOpenError = why == ViewerPicture::Kind::Missing;
  m_bDecodeError = !m_bOpenError;
  m_animation->ReleasePicture();
  m_animation->LoadFromResource(res::picture::kErrorGif, QStringLiteral("GIF"));
  ShowInAnimationControl();
}

void CImageViewerDialog::PlayAnimation(const std::string& path) {
  m_bAnimation = true;
  const std::vector<uint8_t>& converted = m_image->animation;
  // Without bytes in memory the control reads the file itself. If the load fails, the error
  // picture takes its place.
  const bool loaded = converted.empty()
                          ? m_animation->LoadFromFile(path)
                          : m_animation->LoadFromMemory(converted.data(), converted.size());
  if (!loaded) m_animation->LoadFromResource(res::picture::kErrorGif, QStringLiteral("GIF"));
  m_animation->SetCanvasColour(kAnimationCanvas);
  ShowInAnimationControl();
}

void CImageViewerDialog::ShowInAnimationControl() {
  m_animation->StartDisplay();
  // Centres the control: 320 wide in a window of 1920, it lands at 800. One larger than the window
  // gets a negative position and is cut on both sides.
  m_animation->move((width() - m_animation->width()) / 2, (height() - m_animation->height()) / 2);
  m_animation->show();
  // Switches off dragging and scroll steps, which would otherwise use the layout of the last still
  // picture.
  m_bPannable = false;
  update();
  UpdateCursor();
}

void CImageViewerDialog::LayOutImage() {
  // LayOut gets the whole view state. The scroll position goes in and comes back, so the values
  // kept afterwards belong to the new canvas.
  LayoutRequest request;
  request.imageWidth = m_image->width;
  request.imageHeight = m_image->height;
  request.screen = Screen();
  request.zoomed = m_bZoomed;
  request.zoom = m_fZoom;
  request.fullSize = m_bFullSize;
  request.zoomingIn = m_bZoomingIn;
  request.scrollX = m_nScrollX;
  request.scrollY = m_nScrollY;
  const ViewerLayout layout = LayOut(request);
  m_rcImage = layout.image;
  m_rcCanvas = layout.canvas;
  m_nScrollX = layout.scrollX;
  m_nScrollY = layout.scrollY;
  m_bPannable = layout.pannable;
}

// The next picture in reading direction first (from the last to the first
// going forward, as Space and the slideshow go), then the one behind; both
// as they will open: unzoomed, in the size mode.
void CImageViewerDialog::PreloadAround(int index) {
  const int count = Count();
  if (count < 2) return;
  // With 5 pictures, index 4 going forward gives 0 ahead and 3 behind. Going backward does not
  // wrap: at index 0, ahead is -1 and the loop drops it, leaving 1.
  const int ahead = m_nDirection > 0 ? (index + 1) % count : index - 1;
  const int behind = index - m_nDirection;
  std::vector<std::string> paths;
  for (const int i : {ahead, behind})
    if (i >= 0 && i < count && i != index) paths.push_back((*m_pPaths)[static_cast<size_t>(i)]);
  PictureRequest request = RequestForView();
  // RequestForView follows the present zoom, but GoTo ends any zoom, so the size mode alone
  // decides here.
  request.fitScreen = m_bFullSize ? ScreenSize{} : Screen();
  m_preloader.Preload(std::move(paths), std::move(request));
}

// --- painting and the pointer ---------------------------------------------

void CImageViewerDialog::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const qreal ratio = devicePixelRatioF();
  painter.scale(1 / ratio, 1 / ratio);  // device pixels from here on
  const QRectF exposed = event->rect();
  // toAlignedRect rounds outwards, so that no exposed edge is left out: at a ratio of 1.5, a
  // logical span from 3 to 8 is 4.5 to 12 and becomes 4 to 12.
  const QRect area = QRectF(exposed.topLeft() * ratio, exposed.size() * ratio).toAlignedRect();
  const QColor background = ToQColor(m_crBackground);
  if (m_bAnimation) {
    painter.fillRect(area, background);  // the control paints itself on top
    return;
  }
  CanvasView view;
  if (m_image && m_image->kind == ViewerPicture::Kind::Still) view.picture = &m_image->pixels;
  view.image = m_rcImage;
  view.scrollX = m_nScrollX;
  view.scrollY = m_nScrollY;
  view.background = background;
  m_canvas.Paint(painter, area, view);
}

// Rounding down keeps points left of or above the window outside it: -0.5 becomes -1, where a
// plain cast would give 0, a point inside.
QPoint CImageViewerDialog::DevicePoint(QPointF logical) const {
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::floor(logical.x() * ratio)),
          static_cast<int>(std::floor(logical.y() * ratio))};
}

void CImageViewerDialog::SetViewerCursor(const QCursor& cursor) {
  m_hCursor = cursor;
  setCursor(m_hCursor);
}

// Asks for the pointer's position itself, because a new layout can put the picture under a pointer
// that has not moved.
void CImageViewerDialog::UpdateCursor() {
  bool overImage = false;
  if (m_bPannable) {
    const QPoint at = DevicePoint(mapFromGlobal(QCursor::pos()));
    overImage = IsOverImage(at.x(), at.y());
  }
  SetViewerCursor(res::LoadCursor(overImage ? res::cursor::kOpenHand : res::cursor::kArrow));
}

void CImageViewerDialog::mousePressEvent(QMouseEvent* event) {
  const QPoint at = DevicePoint(event->position());
  if (event->button() == Qt::LeftButton && m_bPannable && IsOverImage(at.x(), at.y())) {
    m_ptDrag = at;
    m_bDragging = true;
    SetViewerCursor(res::LoadCursor(res::cursor::kClosedHand));
  }
  QDialog::mousePressEvent(event);
}

void CImageViewerDialog::mouseMoveEvent(QMouseEvent* event) {
  if (m_bPannable) {
    const QPoint at = DevicePoint(event->position());
    if (m_bDragging) {
      // The picture follows the pointer: moving it from 300 to 280 adds 20 to the scroll. The drag
      // point is renewed at each move, so after pushing against an edge the picture responds as
      // soon as the pointer turns back.
      m_nScrollX =
          ClampScroll(m_nScrollX + m_ptDrag.x() - at.x(), m_rcCanvas.Width(), m_nScreenWidth);
      m_nScrollY =
          ClampScroll(m_nScrollY + m_ptDrag.y() - at.y(), m_rcCanvas.Height(), m_nScreenHeight);
      m_ptDrag = at;
      update();
    } else {
      SetViewerCursor(res::LoadCursor(IsOverImage(at.x(), at.y()) ? res::cursor::kOpenHand
                                                                  : res::cursor::kArrow));
    }
  }
  QDialog::mouseMoveEvent(event);
}

void CImageViewerDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_bPannable) {
    const bool wasDragging = m_bDragging;
    m_bDragging = false;
    SetViewerCursor(res::LoadCursor(wasDragging ? res::cursor::kOpenHand : res::cursor::kArrow));
  }
  QDialog::mouseReleaseEvent(event);
}

void CImageViewerDialog::ScrollStep(ScrollDirection direction) {
  // Keys do not scroll during a drag, which already sets the position.
  if (!m_bPannable || m_bDragging) return;
  if (ScrollBy(direction, m_rcCanvas, Screen(), m_nScrollX, m_nScrollY)) update();
}

// --- zoom and size ----------------------------------------------------------

void CImageViewerDialog::ZoomIn() {
  // The two zoom limits differ: zooming in is bounded by the factor, zooming out by the rectangle
  // the picture takes up.
  if (!m_bAnimation && CanZoomIn(m_fZoom)) StepZoom(ZoomedIn(m_fZoom), true);
}

void CImageViewerDialog::ZoomOut() {
  if (!m_bAnimation && CanZoomOut(m_rcImage)) StepZoom(ZoomedOut(m_fZoom), false);
}

// The zoom state is set before ShowImage, which builds the decode request and the layout from it.
void CImageViewerDialog::StepZoom(float zoom, bool zoomingIn) {
  m_fZoom = zoom;
  m_bZoomed = true;
  m_bZoomingIn = zoomingIn;
  ShowImage(m_nIndex);
}

void CImageViewerDialog::ShowActualSize() { SetSizeMode(true); }

void CImageViewerDialog::FitToScreen() { SetSizeMode(false); }

// Ends any zoom; the size mode is remembered for the next viewer.
void CImageViewerDialog::SetSizeMode(bool fullSize) {
  // While zoomed, choosing the current mode still ends the zoom; without a zoom there is nothing
  // to change.
  if (!m_bZoomed && m_bFullSize == fullSize) return;
  m_bZoomed = false;
  m_fZoom = 1.0f;
  m_bFullSize = fullSize;
  settings::Write(m_store, settings::kViewFullSize, fullSize ? 1 : 0);
  ShowImage(m_nIndex);
}

// --- navigation and the slideshow -----------------------------------------

void CImageViewerDialog::GoTo(int index, int direction) {
  // Ends any zoom, so the new picture opens in the size mode. The direction tells PreloadAround
  // which neighbour comes first.
  m_nIndex = index;
  m_fZoom = 1.0f;
  m_bZoomed = false;
  m_nDirection = direction;
  ShowImage(m_nIndex);
}

void CImageViewerDialog::ShowNext() {
  // Stops at the last picture. Callers that wrap set m_nIndex to -1 beforehand, so that this step
  // lands on 0.
  if (m_nIndex < Count() - 1) GoTo(m_nIndex + 1, 1);
}

void CImageViewerDialog::ShowPrevious() {
  if (m_nIndex > 0) GoTo(m_nIndex - 1, -1);
}

bool CImageViewerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sits on the application and sees keys for other windows too, such as a dialog
  // opened from the viewer. Those pass through, as do objects that are not widgets.
  if (!widget || widget->window() != this) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const ViewerKeyAction action = ActionForKey(key->key(), key->modifiers());
  // Escape, for one, goes on to QDialog, which closes the viewer. Other actions consume the key,
  // even Nothing.
  if (action == ViewerKeyAction::PassOn) return false;
  OnKey(action);
  return true;
}

void CImageViewerDialog::OnKey(ViewerKeyAction action) {
  using A = ViewerKeyAction;
  switch (action) {
    case A::NextWrapping:
      if (m_nIndex >= Count() - 1) m_nIndex = -1;
      ShowNext();
      break;
    case A::Previous: ShowPrevious(); break;
    case A::Next: ShowNext(); break;
    case A::Last:
      // Borrows ShowPrevious by standing one past the end: with 5 pictures the index becomes 5 and
      // the step shows 4. The direction is then backward, so picture 3 is preloaded.
      if (m_nIndex < Count() - 1) {
        m_nIndex = Count();
        ShowPrevious();
      }
      break;
    case A::First:
      if (m_nIndex > 0) {
        m_nIndex = 1;
        ShowPrevious();
      }
      break;
    case A::ScrollLeft: ScrollStep(ScrollDirection::Left); break;
    case A::ScrollUp: ScrollStep(ScrollDirection::Up); break;
    case A::ScrollRight: ScrollStep(ScrollDirection::Right); break;
    case A::ScrollDown: ScrollStep(ScrollDirection::Down); break;
    case A::DeleteFile: OnCommand(ids::kDelete); break;
    case A::FitToScreen: FitToScreen(); break;
    case A::ZoomIn: ZoomIn(); break;
    case A::ZoomOut: ZoomOut(); break;
    case A::ActualSize: ShowActualSize(); break;
    case A::UndoDelete: UndoDelete(); break;
    case A::PassOn:
    case A::Nothing: break;
  }
  // ToggleSlideShow would start a show that is not running, hence the second test. The wheel and
  // the menu call ShowNext and ShowPrevious directly and leave the slideshow on.
  if (StopsSlideShow(action) && m_bSlideShow) ToggleSlideShow();
}

void CImageViewerDialog::wheelEvent(QWheelEvent* event) {
  // A notch of the wheel moves one picture; finer wheels and touchpads add
  // up to a notch first. Turning back starts the count anew.
  const int delta = event->angleDelta().y();
  // Three deltas of -40 reach -120 and show the next picture. A single delta of 240 also moves
  // just one picture, because the sum goes back to 0 and no remainder is kept.
  if ((delta < 0) != (m_nWheelDelta < 0)) m_nWheelDelta = 0;
  m_nWheelDelta += delta;
  if (m_nWheelDelta <= -kWheelNotch) {
    m_nWheelDelta = 0;
    ShowNext();
  } else if (m_nWheelDelta >= kWheelNotch) {
    m_nWheelDelta = 0;
    ShowPrevious();
  }
  QDialog::wheelEvent(event);
}

void CImageViewerDialog::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) reject();
  QDialog::mouseDoubleClickEvent(event);
}

void CImageViewerDialog::ToggleSlideShow() {
  if (!m_bSlideShow) {
    StartSlideShowTimer();
    m_bSlideShow = true;
  } else {
    m_slideTimer.stop();
    m_bSlideShow = false;
  }
}

// A negative delay counts as 0, and the largest is 2,147,483 seconds, or 2,147,483,000 ms.
// Starting a running timer restarts it.
void CImageViewerDialog::StartSlideShowTimer() {
  // 0 seconds runs at the toolkit's shortest interval; the product stays an int.
  m_slideTimer.start(std::clamp(m_nSlideDelay, 0, INT_MAX / 1000) * 1000, this);
}

void CImageViewerDialog::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_slideTimer.timerId()) {
    QDialog::timerEvent(event);
    return;
  }
  OnSlideShowStep();
}

// The slideshow runs in a circle; ticks while the context menu is open find
// it held and do nothing.
void CImageViewerDialog::OnSlideShowStep() {
  if (!m_bSlideShow) return;
  if (m_nIndex >= Count() - 1) m_nIndex = -1;
  ShowNext();
}

void CImageViewerDialog::OnSlideShowDelay() {
  CSlideShowDelayDialog dialog(m_store, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The delay comes back through the settings store. After a cancel the running timer is left as
  // it was.
  m_nSlideDelay = settings::Read(m_store, settings::kSlideShowDelay);
  if (m_bSlideShow) StartSlideShowTimer();  // the interval starts anew
}

// --- the context menu and commands -------------------------------------------

QMenu* CImageViewerDialog::BuildContextMenu() {
  // The facts are gathered before contextMenuEvent holds the slideshow, so the menu is built from
  // its real state.
  ViewerMenuFacts facts;
  facts.mode = m_nMode;
  facts.index = m_nIndex;
  facts.count = Count();
  facts.zoomed = m_bZoomed;
  facts.fullSize = m_bFullSize;
  facts.animation = m_bAnimation;
  facts.openError = m_bOpenError;
  facts.slideShow = m_bSlideShow;
  facts.withoutMainWindow = m_bWithoutMainWindow;
  return BuildViewerMenu(facts, this);
}

void CImageViewerDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = BuildContextMenu();
  if (!menu) return;
  SetViewerCursor(res::LoadCursor(res::cursor::kArrow));
  const bool slideShow = m_bSlideShow;
  // The timer keeps running but its ticks are ignored, so the slideshow cannot change the picture
  // before the chosen command acts on it.
  m_bSlideShow = false;  // held while the menu is open
  const QAction* chosen = menu->exec(event->globalPos());
  // Restored before OnCommand, so that ToggleSlideShow sees the real state and can stop the show.
  m_bSlideShow = slideShow;
  // Read before the menu is deleted, as its actions can go with it. 0 stands for no choice, so a
  // command needs an id other than 0.
  const int command = chosen ? chosen->data().toInt() : 0;
  delete menu;
  if (command) OnCommand(command);
}

// Menu choices and the Delete key both come through here, so deleting takes the same path from
// either. An unknown id does nothing.
void CImageViewerDialog::OnCommand(int id) {
  switch (id) {
    case ids::kNext: ShowNext(); break;
    case ids::kPrevious: ShowPrevious(); break;
    case ids::kExit: reject(); break;
    case ids::kActualSize: ShowActualSize(); break;
    case ids::kFitToScreen: FitToScreen(); break;
    case ids::kZoomIn: ZoomIn(); break;
    case ids::kZoomOut: ZoomOut(); break;
    case ids::kSlideShow: ToggleSlideShow(); break;
    case ids::kSlideShowDelay: OnSlideShowDelay(); break;
    case ids::kBackgroundColour:
      // m_crBackground already holds the new colour when this returns true; showing the picture
      // again paints it on that colour.
      if (ChooseBackgroundColour(this, m_store, m_crBackground)) ShowImage(m_nIndex);
      break;
    case ids::kCopyTo: CopyTo(); break;
    case ids::kMoveTo: MoveTo(); break;
    case ids::kDelete: DeleteCurrentFile(); break;
    case ids::kRemoveFromList: RemoveFromList(); break;
    case ids::kAddToList: AddToList(); break;
    default: break;
  }
}
