/*
 * Runs a drag as a small state machine: BeginDrag grabs the mouse for the dialog and pushes an
 * override cursor, MouseMove swaps that cursor, and MouseRelease ends the drag and acts on the
 * drop. Reset undoes grab and cursor together, also on destruction.
 */
#include "thumbnail_drag.h"

#include <QApplication>
#include <QHeaderView>

#include "cursors.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "selected_images.h"
#include "thumbnail_list_ctrl.h"

ThumbnailDrag::ThumbnailDrag(QWidget& dialog, CThumbnailListCtrl& thumbnails, CReportListCtrl& list,
                             SelectedImages& selected)
    : m_dialog(dialog), m_thumbnails(thumbnails), m_list(list), m_selected(selected) {}

ThumbnailDrag::~ThumbnailDrag() { Reset(); }

void ThumbnailDrag::Reset() {
  if (m_bDragging) {
    m_dialog.releaseMouse();
    QApplication::restoreOverrideCursor();
  }
  m_bDragging = false;
  m_lastUnderPointer = nullptr;
}

void ThumbnailDrag::BeginDrag() {
  if (m_bDragging) return;
  m_bDragging = true;
  m_lastUnderPointer = &m_thumbnails;
  m_dialog.grabMouse();
  QApplication::setOverrideCursor(res::LoadCursor(res::cursor::kDragCopy));
}

bool ThumbnailDrag::MouseMove(const QPoint& globalPos) {
  if (!m_bDragging) return false;
  m_lastUnderPointer = ListAt(globalPos);
  // Replaces the cursor BeginDrag pushed instead of stacking another, so the single restore in
  // Reset is enough.
  QApplication::changeOverrideCursor(
      res::LoadCursor(m_lastUnderPointer ? res::cursor::kDragCopy : res::cursor::kForbidden));
  return true;
}

bool ThumbnailDrag::MouseRelease(const QPoint& globalPos) {
  if (!m_bDragging) return false;
  // Ends the drag first, so the add below runs with mouse and cursor already given back.
  Reset();
  if (ListAt(globalPos) == &m_list) m_selected.AddThumbnails(AddScope::SelectedThumbnails);
  return true;
}

QWidget* ThumbnailDrag::ListAt(const QPoint& globalPos) const {
  // A list's viewport, frame and scroll bars belong to it; its header does not.
  for (QWidget* w = QApplication::widgetAt(globalPos); w; w = w->parentWidget()) {
    // Tested before the lists: a header is a child of its list, so walking on would reach the
    // list.
    if (qobject_cast<QHeaderView*>(w)) return nullptr;
    if (w == &m_thumbnails || w == &m_list) return w;
    if (w == &m_dialog) return nullptr;
  }
  return nullptr;
}
