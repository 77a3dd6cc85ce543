/*
 * Measures the dialog as built, then recomputes control places from those measurements whenever
 * the window or a splitter changes. CaptureLayout must run first: it supplies the defaults that
 * LoadLayout overrides and the anchor distances PlaceAnchored uses. The two splitter rectangles
 * are the shared state: dragging edits them, and LayoutControls or LayoutLists places the controls
 * around them. Sizes kept for the settings are outer ones, so the frame is subtracted before they
 * reach Qt's resize. A stored size waits in m_pendingSize until the frame is known.
 */
#include "main_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "cursors.h"
#include "dialog_builder.h"
#include "resource_ids.h"
#include "settings_table.h"
#include "splitter_bar.h"

namespace {

using namespace res::main_dlg;

// The controls that keep their place relative to the bottom edge, by how
// they follow the right edge.
constexpr auto kStretchIds = std::to_array({kOutputGroup, kFormat, kDestination});
constexpr auto kKeepLeftIds =
    std::to_array({kFormatLabel, kDestinationLabel, kQualityLabel, kQuality, kQualitySpin});
constexpr auto kKeepRightIds = std::to_array({
    kRename,
    kRenameGroup,
    kPrefixLabel,
    kPrefix,
    kSuffix,
    kStartNumberLabel,
    kSuffixLabel,
    kStartNumber,
    kResize,
    kResizeGroup,
    kResizeTypeLabel,
    kSharpen,
    kDontEnlarge,
    kResizeType,
    kWidthLabel,
    kWidth,
    kHeightLabel,
    kHeight,
    kRotate,
    kRotateGroup,
    kRotateMinus90,
    kRotateMinus90Bitmap,
    kRotate90,
    kRotate90Bitmap,
    kRotate180,
    kRotate180Bitmap,
    kStamp,
    kStampGroup,
    kStampTextLabel,
    kStampText,
    kFont,
    kPreview,
    kStart,
    kViewResults,
    kAbout,
    kQuit,
    kBrowseDestination,
});

constexpr int kFrameWaitMs = 2000;  // how long a shown window may wait for its frame
constexpr int kBandHeight = 36;     // the horizontal splitter band
constexpr int kListTop = 24;        // top of the tree and the thumbnail view
constexpr int kTreeLeft = 6;
constexpr int kResetListHeight = 152;  // when the stored height no longer fits
constexpr int kResetSplitLeft = 186;   // when the tree leaves too little room
constexpr int kResetSplitRight = 192;

// Horizontal places of the list buttons, from the right edge.
struct ButtonPlace {
  int id;
  int fromRight;
};
constexpr auto kListButtons = std::to_array<ButtonPlace>(
    {{kViewImages, 102}, {kRemoveAll, 187}, {kRemove, 273}, {kAddAll, 358}, {kAdd, 444}});

// A missing control gives a rectangle of zeros, so the measurements taken from it are zero too.
LayoutRect ChildRect(const QWidget* control) {
  return control ? LayoutRect::From(control->geometry()) : LayoutRect{};
}

// Sizes below zero become zero, which happens when a splitter leaves a control no room.
void Place(QWidget* control, int x, int y, int width, int height) {
  if (control) control->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}

void MoveTo(QWidget* control, int x, int y) {
  if (control) control->move(x, y);
}

// The names must come in the order left, top, right, bottom. The rectangle's present values are
// the defaults for settings not stored.
void ReadRect(const SettingsStore& store, const settings::MeasuredIntSetting (&names)[4],
              LayoutRect& rect) {
  rect.left = settings::Read(store, names[0], rect.left);
  rect.top = settings::Read(store, names[1], rect.top);
  rect.right = settings::Read(store, names[2], rect.right);
  rect.bottom = settings::Read(store, names[3], rect.bottom);
}

void WriteRect(SettingsStore& store, const settings::MeasuredIntSetting (&names)[4],
               const LayoutRect& rect) {
  settings::Write(store, names[0], rect.left);
  settings::Write(store, names[1], rect.top);
  settings::Write(store, names[2], rect.right);
  settings::Write(store, names[3], rect.bottom);
}

const settings::MeasuredIntSetting kSplitVerNames[4] = {
    settings::kSplitVerLeft, settings::kSplitVerTop, settings::kSplitVerRight,
    settings::kSplitVerBottom};
const settings::MeasuredIntSetting kSplitHorNames[4] = {
    settings::kSplitHorLeft, settings::kSplitHorTop, settings::kSplitHorRight,
    settings::kSplitHorBottom};

}  // namespace

MainLayout::MainLayout(QWidget& dialog) : m_dialog(dialog), m_bar(new SplitterBar(dialog)) {}

// The override cursor is application-wide, so a drag still open here has to give it back.
MainLayout::~MainLayout() {
  if (m_bDragSplitVer || m_bDragSplitHor) QApplication::restoreOverrideCursor();
}

// Capturing comes before loading because the captured values are the defaults. LayoutControls
// comes last, since it needs the loaded splitters and list height as well as the anchors.
void MainLayout::Initialise(const SettingsStore& store) {
  CaptureLayout();
  LoadLayout(store);
  m_dialog.move(m_ptPos);
  // m_szDlg is an outer size while resize takes the client size. Before the window has a frame the
  // difference is zero, which is why a stored size is also kept pending.
  m_dialog.resize(m_szDlg - FrameExtra());
  if (m_bSizeStored) m_pendingSize = m_szDlg;
  if (m_bMaximized != 0) m_dialog.setWindowState(m_dialog.windowState() | Qt::WindowMaximized);
  ApplyMinimumSize();
  LayoutControls();
}

void MainLayout::CaptureLayout() {
  m_frame = m_dialog.windowHandle() ? m_dialog.windowHandle()->frameMargins() : QMargins();
  m_szDlg = m_dialog.frameGeometry().size();
  if (m_dialog.isWindow() && !m_dialog.testAttribute(Qt::WA_Moved) && m_dialog.screen()) {
    // Not placed by anyone yet: where the platform would put it, centred.
    const QRect screen = m_dialog.screen()->availableGeometry();
    m_ptPos = screen.center() - QPoint(m_szDlg.width() / 2, m_szDlg.height() / 2);
  } else {
    m_ptPos = m_dialog.frameGeometry().topLeft();
  }
  const LayoutRect dialog = WindowRectInClient();
  m_rcDlg = dialog;
  BuildAnchorTable(dialog);

  const LayoutRect tree = ChildRect(Control(kFolderTree));
  const LayoutRect thumbnails = ChildRect(Control(kThumbnails));
  const LayoutRect list = ChildRect(Control(kSelectedList));
  m_rcSplitVer = {tree.right, tree.top, thumbnails.left, tree.bottom};
  m_rcSplitHor = {list.left, thumbnails.bottom, list.right, list.bottom};
  m_nHeightListSel = list.Height();
  // Distance from the bottom of the tree to the bottom of the window. It stays fixed from here on,
  // so added window height goes to the tree and lists, not to the options panel.
  m_nPanelHeight = dialog.bottom - tree.bottom;
  m_dialog.setMouseTracking(true);
  m_bCaptured = true;
}

void MainLayout::LoadLayout(const SettingsStore& store) {
  ReadRect(store, kSplitVerNames, m_rcSplitVer);
  ReadRect(store, kSplitHorNames, m_rcSplitHor);
  m_ptPos.setX(settings::Read(store, settings::kMainDlgPosX, m_ptPos.x()));
  m_ptPos.setY(settings::Read(store, settings::kMainDlgPosY, m_ptPos.y()));
  // The lowest integer marks a missing value. Width and height must both be stored, otherwise the
  // captured size stays.
  constexpr int kNotStored = std::numeric_limits<int32_t>::min();
  const QSize stored(settings::Read(store, settings::kMainDlgWidth, kNotStored),
                     settings::Read(store, settings::kMainDlgHeight, kNotStored));
  m_bSizeStored = stored.width() != kNotStored && stored.height() != kNotStored;
  if (m_bSizeStored) m_szDlg = stored;
  m_nHeightListSel = settings::Read(store, settings::kHeightListSel, m_nHeightListSel);
  m_bMaximized = settings::Read(store, settings::kMaximized);
}

// Works in one direction: the window and the panel height give the bottom of the lists, the list
// height then gives the band, and the controls follow. The limits are checked first because
// everything after builds on the corrected values.
void MainLayout::LayoutControls() {
  const LayoutRect r = WindowRectInClient();
  m_rcDlg = r;
  // Without a frame, a height of 530 and a panel of 200 allow a list of up to 228, and 240 would
  // fall back to 152. At the limit the thumbnail view keeps 42 pixels: 102 less the 24 above it
  // and the 36 of the band.
  if (m_nHeightListSel > r.Height() - m_nPanelHeight - 102) m_nHeightListSel = kResetListHeight;
  // With r.right at 760 the splitter may end at 197 at most; one ending at 200 goes back to 186
  // and 192.
  if (m_rcSplitVer.right > r.right - 563) {
    m_rcSplitVer.left = kResetSplitLeft;
    m_rcSplitVer.right = kResetSplitRight;
  }
  // The common bottom of the tree and the selected list. With a window bottom of 600, a panel of
  // 200 and a list of 152, this is 400 and the band runs from 212 to 248.
  const int a = r.bottom - m_nPanelHeight;
  m_rcSplitVer.bottom = a;
  m_rcSplitHor.bottom = a - m_nHeightListSel;
  m_rcSplitHor.top = m_rcSplitHor.bottom - kBandHeight;
  m_rcSplitHor.left = m_rcSplitVer.right;
  m_rcSplitHor.right = r.right - 11;

  Place(Control(kFolderTree), kTreeLeft, kListTop, m_rcSplitVer.left - kTreeLeft, a - kListTop);
  PlaceLists(r);
  MoveTo(Control(kThumbnailLabel), m_rcSplitVer.right, 8);
  PlaceAnchored(WindowRectInClient());
  m_dialog.update();
}

// The reverse of LayoutControls: here the band is given and the list height follows from it. With
// the lists ending at 400 and the band at 248, the height becomes 152, and later resizes keep it.
void MainLayout::LayoutLists() {
  PlaceLists(WindowRectInClient());
  m_nHeightListSel = m_rcSplitVer.bottom - m_rcSplitHor.bottom;
  m_dialog.update();
}

// Reads both splitter rectangles without correcting them, so callers must have them within limits.
void MainLayout::PlaceLists(const LayoutRect& r) {
  Place(Control(kThumbnails), m_rcSplitVer.right, kListTop,
        r.right - r.left - m_rcSplitVer.right - 12, m_rcSplitHor.top - kListTop);
  // Narrower than the thumbnail view by the frame's left width, as drawn.
  Place(Control(kSelectedList), m_rcSplitVer.right, m_rcSplitHor.bottom,
        r.right - m_rcSplitVer.right - 12, r.bottom - m_nPanelHeight - m_rcSplitHor.bottom);
  MoveTo(Control(kSelectedCount), m_rcSplitVer.right, m_rcSplitHor.top + 13);
  for (const ButtonPlace& button : kListButtons)
    MoveTo(Control(button.id), r.right - button.fromRight, m_rcSplitHor.top + 4);
}

void MainLayout::SaveLayout(SettingsStore& store) const {
  WriteRect(store, kSplitVerNames, m_rcSplitVer);
  WriteRect(store, kSplitHorNames, m_rcSplitHor);
  settings::Write(store, settings::kMainDlgPosX, m_ptPos.x());
  settings::Write(store, settings::kMainDlgPosY, m_ptPos.y());
  settings::Write(store, settings::kMainDlgWidth, m_szDlg.width());
  settings::Write(store, settings::kMainDlgHeight, m_szDlg.height());
  settings::Write(store, settings::kMaximized, m_bMaximized);
  settings::Write(store, settings::kHeightListSel, m_nHeightListSel);
}

void MainLayout::OnShow() {
  ApplyMinimumSize();
  ApplyPendingSize();
  // A window without a frame never learns one; its client size is its
  // outer size, as given.
  if (m_pendingSize.isValid())
    QTimer::singleShot(kFrameWaitMs, &m_dialog, [this] { m_pendingSize = QSize(); });
}

// The stored size is the outer one, but the frame is known only once the
// window manager has framed the shown window, often a moment later (it
// then moves the window into its frame). Until then the window keeps the
// stored size as its client size, and that is not taken for the user's.
void MainLayout::ApplyPendingSize() {
  if (!m_pendingSize.isValid() || m_dialog.isMaximized() || m_dialog.isMinimized()) return;
  const QSize frame = FrameExtra();
  // No difference between outer and client size means the frame has not arrived, so the size goes
  // on waiting for a later event.
  if (frame == QSize(0, 0)) return;
  const QSize outer = m_pendingSize;
  // Cleared before resizing, because the resize event comes back through OnSize, which must find
  // nothing pending in order to record the new size.
  m_pendingSize = QSize();
  // The earlier minimum was computed without a frame and could stop the resize. With a frame of 16
  // by 39, a stored 760 by 530 needs a client of 744 by 491, below the unframed minimum.
  ApplyMinimumSize();
  m_dialog.resize(outer - frame);
}

void MainLayout::OnSize() {
  // Events can arrive before the dialog is measured; laying out then would use zero measurements.
  if (!m_bCaptured) return;
  ApplyPendingSize();
  m_rcDlg = WindowRectInClient();
  // The maximized size is not recorded, so the last normal size remains to be saved. A size still
  // pending is not overwritten either.
  if (!m_dialog.isMaximized() && !m_pendingSize.isValid())
    m_szDlg = m_dialog.frameGeometry().size();
  ApplyMinimumSize();
  LayoutControls();
}

void MainLayout::OnMove() {
  if (!m_bCaptured) return;
  ApplyPendingSize();
  // Keeps the last normal position, as a maximized or minimized window's place is not one to
  // restore.
  if (m_dialog.isMaximized() || m_dialog.isMinimized()) return;
  m_ptPos = m_dialog.frameGeometry().topLeft();
}

void MainLayout::OnDestroy(SettingsStore& store) {
  // Zero or the bit; Initialise treats any other value than zero as maximized.
  m_bMaximized = m_dialog.isMaximized() ? kMaximizedBit : 0;
  SaveLayout(store);
}

// A press outside both splitters changes nothing. The vertical one is tested first and wins where
// they overlap.
void MainLayout::OnLButtonDown(const QPoint& pos) {
  int cursor = 0;
  if (m_rcSplitVer.Contains(pos)) {
    m_bDragSplitVer = true;
    cursor = res::cursor::kSplitVer;
    DrawSplitterBar(m_rcSplitVer);
  } else if (m_rcSplitHor.Contains(pos)) {
    m_bDragSplitHor = true;
    cursor = res::cursor::kSplitHor;
    DrawSplitterBar(m_rcSplitHor);
  } else {
    return;
  }
  m_dialog.setFocus();
  // Needs exactly one restore, made by EndSplitterDrag or, if the drag never ends, by the
  // destructor.
  QApplication::setOverrideCursor(res::LoadCursor(cursor));
}

void MainLayout::OnMouseMove(const QPoint& pos) {
  if (m_bDragSplitVer) {
    // The bar is toggled at the old rectangle before it changes and at the new one after. Together
    // with the toggles on press and release, each one is matched by a second at the same place.
    DrawSplitterBar(m_rcSplitVer);
    const int x = pos.x();
    const int width = m_rcSplitVer.Width();
    // The pointer holds the bar 3 pixels from its left edge: x = 300 puts it at 297. A bar 6 wide
    // pushed fully right ends 565 from the window's right edge, just inside the 563 at which
    // LayoutControls would reset it.
    m_rcSplitVer.left = x < 120 ? 117 : (x >= m_rcDlg.right - 568 ? m_rcDlg.right - 571 : x - 3);
    m_rcSplitVer.right = m_rcSplitVer.left + width;
    DrawSplitterBar(m_rcSplitVer);
  } else if (m_bDragSplitHor) {
    DrawSplitterBar(m_rcSplitHor);
    const int y = pos.y();
    const int height = m_rcSplitHor.Height();
    // The pointer holds the band 14 pixels below its top. With the lists ending at 400, y = 350 or
    // more gives a top of 336; the 36-pixel band then ends at 372 and leaves the list 28.
    m_rcSplitHor.top =
        y < 50 ? 36 : (y >= m_rcSplitVer.bottom - 50 ? m_rcSplitVer.bottom - 64 : y - 14);
    m_rcSplitHor.bottom = m_rcSplitHor.top + height;
    DrawSplitterBar(m_rcSplitHor);
  } else if (m_rcSplitVer.Contains(pos)) {
    m_dialog.setCursor(res::LoadCursor(res::cursor::kSplitVer));
  } else if (m_rcSplitHor.Contains(pos)) {
    m_dialog.setCursor(res::LoadCursor(res::cursor::kSplitHor));
  } else {
    m_dialog.unsetCursor();
  }
}

// The last bar is toggled off before the controls move. A vertical drag also changes the tree and
// the band's left edge, so it needs the full layout; a horizontal one only affects the lists.
void MainLayout::OnLButtonUp() {
  if (m_bDragSplitVer) {
    DrawSplitterBar(m_rcSplitVer);
    EndSplitterDrag();
    LayoutControls();
  } else if (m_bDragSplitHor) {
    DrawSplitterBar(m_rcSplitHor);
    EndSplitterDrag();
    LayoutLists();
  }
}

void MainLayout::EndSplitterDrag() {
  m_bDragSplitVer = false;
  m_bDragSplitHor = false;
  QApplication::restoreOverrideCursor();
}

// Left and top are negative by the frame's widths. A captured frame of 8, 31, 8, 8 around a client
// of 744 by 491 gives -8, -31, 752, 499.
LayoutRect MainLayout::WindowRectInClient() const {
  return {-m_frame.left(), -m_frame.top(), m_dialog.width() + m_frame.right(),
          m_dialog.height() + m_frame.bottom()};
}

QWidget* MainLayout::Control(int id) const { return res::FindControl(m_dialog, id); }

// Records distances to the bottom and right edges, so d must be the window rectangle the controls
// were built for. Rebuilding clears the old records, and ids without a control are left out.
void MainLayout::BuildAnchorTable(const LayoutRect& d) {
  m_anchors.clear();
  auto add = [&](int id, AnchorKind kind) {
    const QWidget* control = Control(id);
    if (!control) return;
    const LayoutRect c = ChildRect(control);
    m_anchors.push_back(
        {id, kind, c.left, d.bottom - c.top, c.Height(), d.right - c.right, d.right - c.left});
  };
  for (const int id : kStretchIds) add(id, AnchorKind::Stretch);
  for (const int id : kKeepLeftIds) add(id, AnchorKind::KeepLeft);
  for (const int id : kKeepRightIds) add(id, AnchorKind::KeepRight);
}

// A control whose top was 130 above a bottom of 530 goes to 470 when the bottom is 600. Only
// stretching controls change width, keeping their left edge and right margin.
void MainLayout::PlaceAnchored(const LayoutRect& w) {
  for (const AnchorRecord& anchor : m_anchors) {
    QWidget* control = Control(anchor.id);
    switch (anchor.kind) {
      case AnchorKind::Stretch:
        Place(control, anchor.left, w.bottom - anchor.fromBottom,
              w.right - anchor.rightMargin - anchor.left, anchor.height);
        break;
      case AnchorKind::KeepLeft: MoveTo(control, anchor.left, w.bottom - anchor.fromBottom); break;
      case AnchorKind::KeepRight:
        MoveTo(control, w.right - anchor.fromRight, w.bottom - anchor.fromBottom);
        break;
    }
  }
}

void MainLayout::DrawSplitterBar(const LayoutRect& rect) { m_bar->Toggle(rect.ToQRect()); }

QSize MainLayout::FrameExtra() const { return m_dialog.frameGeometry().size() - m_dialog.size(); }

void MainLayout::ApplyMinimumSize() {
  // The minimum is given as an outer size, but Qt limits the client size, so this has to be
  // repeated once the frame changes.
  m_dialog.setMinimumSize(QSize(kMinTrackWidth, kMinTrackHeight) - FrameExtra());
}
