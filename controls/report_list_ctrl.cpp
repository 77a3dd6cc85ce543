/*
 * Keeps each cell twice in its item: the raw text under kRawTextRole, which sorting and GetRawText
 * read, and the display text that is painted. CreateColumns sets m_nColumns and AppendRow fills
 * just that many cells, so the columns have to come first. A header click goes through
 * OnHeaderClicked to SortByColumn, which moves the items themselves and records column and
 * direction for the next click. The Delete key and the context menu remove nothing here; they emit
 * a command for the owner to carry out.
 */
#include "report_list_ctrl.h"

#include <algorithm>
#include <vector>

#include <QCollator>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "popup_command.h"
#include "report_cells.h"
#include "resource_ids.h"
#include "settings_table.h"

namespace {

constexpr int kRawTextRole = Qt::UserRole;

int ColumnWidth(QStringView text) {
  // Negative widths become 0 and huge ones 1048576, so the result fits an int; a text without
  // digits gives 0.
  return static_cast<int>(std::clamp<int64_t>(report::LeadingNumber(text), 0, 1 << 20));
}

// Draws each cell as usual with a line along its right and bottom edges.
class GridLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // The right and bottom edges of a QRect lie inside it, so the lines stay within this cell and
    // its neighbours do not paint over them.
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
};

}  // namespace

CReportListCtrl::CReportListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(0);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);  // full-row selection
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  // Section -1 shows no arrow until the first sort.
  header()->setSortIndicator(-1, Qt::AscendingOrder);
  header()->setStretchLastSection(false);
  header()->setMinimumSectionSize(0);
  connect(header(), &QHeaderView::sectionClicked, this, &CReportListCtrl::OnHeaderClicked);
}

void CReportListCtrl::SetGridLines(bool on) {
  // A view does not delete the delegate it is given up for another, so the old one is deleted here
  // once its successor is in place.
  QAbstractItemDelegate* previous = itemDelegate();
  setItemDelegate(on ? new GridLineDelegate(this) : new QStyledItemDelegate(this));
  delete previous;
}

bool CReportListCtrl::CreateColumns(const QString& columns) {
  qsizetype p = 0;
  for (;;) {
    // For "Name,120;Size,80;" the first round has comma 4 and end 8, which gives the title "Name",
    // the width "120" and p = 9. Without the last ";" p ends one past the text, where no comma is
    // found, and the loop stops just the same.
    const qsizetype comma = columns.indexOf(u',', p);
    if (comma < 0) return true;
    qsizetype end = columns.indexOf(u';', comma + 1);
    if (end < 0) end = columns.size();
    const int column = m_nColumns++;
    setColumnCount(m_nColumns);
    headerItem()->setText(column, columns.mid(p, comma - p));
    headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    header()->resizeSection(column,
                            ColumnWidth(QStringView(columns).mid(comma + 1, end - comma - 1)));
    p = end + 1;
  }
}

void CReportListCtrl::RestoreColumnWidths(const SettingsStore& store) const {
  QByteArray ignored;
  store.GetProfileBinary(QString::fromLatin1(settings::kListCtrls), objectName(), &ignored);
}

int CReportListCtrl::AppendRow(const QStringList& rawTexts) {
  auto* row = new QTreeWidgetItem;
  for (int column = 0; column < m_nColumns; ++column) {
    const QString raw = column < rawTexts.size() ? rawTexts[column] : QString();
    row->setData(column, kRawTextRole, raw);
    // Column 0 is shown as it is, even when it is all digits. In a later column "2048" is shown as
    // "2KB" while its raw text stays "2048".
    row->setText(column, column == 0 ? raw : report::FormatByteCount(raw));
  }
  addTopLevelItem(row);
  return topLevelItemCount() - 1;
}

// An item takes itself out of the tree when deleted. An index outside the list gives null, and
// deleting null does nothing.
void CReportListCtrl::RemoveRow(int row) { delete topLevelItem(row); }

void CReportListCtrl::RemoveAllRows() { clear(); }

QString CReportListCtrl::GetRawText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->data(column, kRawTextRole).toString() : QString();
}

int CReportListCtrl::GetSelectionMark() const {
  const QModelIndex mark = currentIndex();
  return mark.isValid() ? mark.row() : -1;
}

QList<int> CReportListCtrl::GetSelectedRows() const {
  QList<int> rows;
  for (int row = 0; row < topLevelItemCount(); ++row)
    if (topLevelItem(row)->isSelected()) rows.append(row);
  return rows;
}

void CReportListCtrl::SortByColumn(int column, bool ascending) {
  m_nSortColumn = column;
  m_bAscending = ascending;
  header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  // With a column out of range, the remembered column and direction have changed but the rows stay
  // where they are.
  if (column < 0 || column >= m_nColumns) return;

  QTreeWidgetItem* current = currentItem();
  std::vector<QTreeWidgetItem*> rows;
  std::vector<QTreeWidgetItem*> selected;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    rows.push_back(topLevelItem(i));
    if (rows.back()->isSelected()) selected.push_back(rows.back());
  }
  const QCollator collator;  // the UI's language
  const report::CellOrder order =
      column == kImageSizeColumn ? report::CellOrder::ImageSize : report::CellOrder::General;
  // Descending swaps the two texts instead of reversing a sorted list, so equal rows keep their
  // earlier order in both directions.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                     const QString textA = a->data(column, kRawTextRole).toString();
                     const QString textB = b->data(column, kRawTextRole).toString();
                     return (ascending ? report::CompareCells(order, textA, textB, collator)
                                       : report::CompareCells(order, textB, textA, collator)) < 0;
                   });

  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  // Takes the items out without deleting them. The view loses its selection and current item with
  // them, which is why both were noted beforehand and are put back below.
  invisibleRootItem()->takeChildren();
  for (QTreeWidgetItem* row : rows) addTopLevelItem(row);
  for (QTreeWidgetItem* row : selected) row->setSelected(true);
  // NoUpdate moves the current row without touching the selection just restored.
  if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  setUpdatesEnabled(updates);
}

void CReportListCtrl::OnHeaderClicked(int column) {
  // The first click on a column sorts ascending, and each further click on the same one flips the
  // direction.
  SortByColumn(column, column == m_nSortColumn ? !m_bAscending : true);
}

void CReportListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    emit commandRequested(res::main_dlg::kRemove);
  } else if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
    // Makes the last row current, so GetSelectionMark reports it after Ctrl+A. In an empty list
    // the index is -1 and the item null.
    if (QTreeWidgetItem* last = topLevelItem(topLevelItemCount() - 1))
      setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
    selectAll();
  }
  QTreeWidget::keyPressEvent(event);
}

void CReportListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  if (const int command = TrackPopupCommand(res::menu::kSelectedList, this, event->globalPos()))
    emit commandRequested(command);
}

void CReportListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit listDoubleClicked();
}
