#include "thumbnail_list_ctrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "popup_command.h"
#include "resource_ids.h"

namespace {

// Every item takes one cell of the grid whatever its label says now, so a
// label that grows to two lines once its thumbnail is drawn has the room.
class FixedCellDelegate : public QStyledItemDelegate {
 public:
  FixedCellDelegate(QSize cell, QObject* parent) : QStyledItemDelegate(parent), m_cell(cell) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_cell; }

 private:
  QSize m_cell;
};

}  // namespace

CThumbnailListCtrl::CThumbnailListCtrl(QWidget* parent) : QListWidget(parent) {
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setIconSize(QSize(kThumbWidth, kThumbHeight));
  // Room for the picture and a two-line label ("800x600", the name).
  const QSize cell(kThumbWidth + 16, kThumbHeight + 2 * fontMetrics().height() + 8);
  setItemDelegate(new FixedCellDelegate(cell, this));
  setGridSize(cell + QSize(4, 4));
  setUniformItemSizes(true);
  setWordWrap(true);
  setTextElideMode(Qt::ElideMiddle);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
}

int CThumbnailListCtrl::GetSelectionMark() const {
  const QModelIndex mark = currentIndex();
  return mark.isValid() ? mark.row() : -1;
}

void CThumbnailListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
    if (count() > 0) setCurrentRow(count() - 1, QItemSelectionModel::NoUpdate);
    selectAll();
  }
  QListWidget::keyPressEvent(event);
}

void CThumbnailListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  if (const int command = TrackPopupCommand(res::menu::kThumbnails, this, event->globalPos()))
    emit commandRequested(command);
}

void CThumbnailListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit listDoubleClicked();
}

void CThumbnailListCtrl::startDrag(Qt::DropActions) { emit beginDrag(); }
