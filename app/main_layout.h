#pragma once

#include <vector>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
class SettingsStore;
class SplitterBar;

// A rectangle of the layout arithmetic: right and bottom lie just outside it.
struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(const QPoint& p) const {
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
  }
  QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
  static LayoutRect From(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// The main dialog's resizable layout: the folder tree left of a vertical
// splitter, the thumbnail view above and the selected images list below a
// horizontal band (which carries the count label and the five list
// buttons), and the options panel anchored to the bottom edge, most of it to
// the right edge too, the output group stretching. Position, size, maximized
// state and splitters persist in the settings. All rectangles are pixels in
// the dialog's client coordinates.
//
// The window rectangle in client coordinates is the client area grown by the
// window frame as it was when the layout was captured (none before the
// window is first shown), so every measurement and placement uses the same
// frame. The stored position and size are those of the real outer frame.
//
// The dialog forwards its window and mouse events (On... below); UI thread
// only.
class MainLayout {
 public:
  static constexpr int kMinTrackWidth = 760;  // outer size
  static constexpr int kMinTrackHeight = 530;
  static constexpr int kMaximizedBit = 16777216;  // the value stored for a maximized window

  explicit MainLayout(QWidget& dialog);
  ~MainLayout();
  MainLayout(const MainLayout&) = delete;
  MainLayout& operator=(const MainLayout&) = delete;

  // The dialog's initialisation step: CaptureLayout, LoadLayout, the window
  // moved to the stored position and size (maximized when stored so), then
  // LayoutControls. Call once, on the dialog as built from its template.
  void Initialise(const SettingsStore& store);

  void CaptureLayout();
  void LoadLayout(const SettingsStore& store);
  void LayoutControls();
  void LayoutLists();
  void SaveLayout(SettingsStore& store) const;

  // Window events, after the dialog's own handling.
  void OnShow();
  void OnSize();
  void OnMove();
  // The window closes for good: remembers whether it is maximized and saves.
  void OnDestroy(SettingsStore& store);

  // Mouse events on the dialog itself (not its controls) serve the splitters.
  void OnLButtonDown(const QPoint& pos);
  void OnMouseMove(const QPoint& pos);
  void OnLButtonUp();

  const LayoutRect& SplitVer() const { return m_rcSplitVer; }
  const LayoutRect& SplitHor() const { return m_rcSplitHor; }
  int HeightListSel() const { return m_nHeightListSel; }
  // The window rectangle in client coordinates, as the last layout saw it.
  const LayoutRect& DialogRect() const { return m_rcDlg; }

 private:
  enum class AnchorKind { Stretch, KeepLeft, KeepRight };
  struct AnchorRecord {
    int id;
    AnchorKind kind;
    int left = 0;
    int fromBottom = 0;
    int height = 0;
    int rightMargin = 0;
    int fromRight = 0;
  };

  LayoutRect WindowRectInClient() const;
  QWidget* Control(int id) const;
  void BuildAnchorTable(const LayoutRect& dialog);
  void PlaceAnchored(const LayoutRect& window);
  // The thumbnail view, the selected list, the count label and the buttons.
  void PlaceLists(const LayoutRect& r);
  void DrawSplitterBar(const LayoutRect& rect);
  void ApplyMinimumSize();
  QSize FrameExtra() const;
  void ApplyPendingSize();
  void EndSplitterDrag();

  QWidget& m_dialog;
  SplitterBar* m_bar;  // a child of the dialog
  bool m_bCaptured = false;
  QMargins m_frame;  // the frame at capture
  bool m_bSizeStored = false;
  QSize m_pendingSize;  // the stored outer size, until the frame is known to apply it

  LayoutRect m_rcDlg;
  int m_nPanelHeight = 0;
  LayoutRect m_rcSplitVer;
  LayoutRect m_rcSplitHor;
  int m_nHeightListSel = 0;
  QPoint m_ptPos;
  QSize m_szDlg;
  int m_bMaximized = 0;
  bool m_bDragSplitVer = false;
  bool m_bDragSplitHor = false;
  std::vector<AnchorRecord> m_anchors;
};
