#pragma once

#include <QPoint>

class CReportListCtrl;
class CThumbnailListCtrl;
class QWidget;
class SelectedImages;

// Dragging thumbnails onto the selected images list. When the thumbnail
// view reports the start of a drag, the main dialog takes the mouse; its
// mouse moves and the button's release come here first while a drag lasts.
// The cursor shows a copy over either list (not over a header) and a
// forbidden sign elsewhere; a drop on the selected list adds the selected
// thumbnails, a drop anywhere else does nothing. No drag image is shown.
class ThumbnailDrag {
 public:
  ThumbnailDrag(QWidget& dialog, CThumbnailListCtrl& thumbnails, CReportListCtrl& list,
                SelectedImages& selected);
  ~ThumbnailDrag();
  ThumbnailDrag(const ThumbnailDrag&) = delete;
  ThumbnailDrag& operator=(const ThumbnailDrag&) = delete;

  // Forgets any drag, giving the mouse and cursor back.
  void Reset();
  void BeginDrag();

  // Mouse events of the dialog at a screen point; false (and nothing done)
  // when no drag is in progress, so the event serves the splitters.
  bool MouseMove(const QPoint& globalPos);
  bool MouseRelease(const QPoint& globalPos);

 private:
  // The thumbnail view or the selected list under the point, or null.
  QWidget* ListAt(const QPoint& globalPos) const;

  QWidget& m_dialog;
  CThumbnailListCtrl& m_thumbnails;
  CReportListCtrl& m_list;
  SelectedImages& m_selected;
  bool m_bDragging = false;
  QWidget* m_lastUnderPointer = nullptr;
};
