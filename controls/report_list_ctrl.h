#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

class SettingsStore;

// A report list whose columns come from one text ("title,width;" per
// column), whose rows keep the raw text of every cell, and which sorts itself
// by a column when its header is clicked (an arrow in the header shows the
// sorted column and direction). Numeric cells (all digits) are shown as byte
// counts, the raw number staying what sorting compares. Delete, the context
// menu (menu 141) and a double click are handed on to the owner; Ctrl+A
// selects every row.
//
// Rows are appended in order and are never re-sorted by an append. UI thread
// only, like every widget.
class CReportListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  // The column whose "WxH" texts sort by area.
  static constexpr int kImageSizeColumn = 4;

  explicit CReportListCtrl(QWidget* parent = nullptr);

  // Lines between the cells, as in a grid.
  void SetGridLines(bool on);

  // Adds one column per entry "title,width;" (width in pixels, read as atoi
  // does; a trailing ";" is allowed, text after the last "," is ignored).
  // Called once, before any row is added. True when every entry was added.
  bool CreateColumns(const QString& columns);
  int GetColumnCount() const { return m_nColumns; }

  // Column widths are not kept between runs; the stored value named by the
  // list's id is only read, as earlier versions did.
  void RestoreColumnWidths(const SettingsStore& store) const;

  // Appends a row with one raw text per column (missing texts are empty,
  // extra ones ignored) and returns its index.
  int AppendRow(const QStringList& rawTexts);
  void RemoveRow(int row);
  void RemoveAllRows();
  int GetRowCount() const { return topLevelItemCount(); }
  // The raw text of a cell; empty outside the list.
  QString GetRawText(int row, int column) const;
  // Indices of the selected rows, top to bottom.
  QList<int> GetSelectedRows() const;
  // The row clicked or selected last, -1 when there is none.
  int GetSelectionMark() const;

  // Sorts the rows by a column with a stable sort and remembers the column
  // and direction; selection and the current row stay with their rows.
  void SortByColumn(int column, bool ascending);
  int GetSortColumn() const { return m_nSortColumn; }  // -1 before any sort
  bool IsSortAscending() const { return m_bAscending; }

 signals:
  // A command for the window the list serves: 1002 (remove from the list)
  // from the Delete key or the context menu.
  void commandRequested(int commandId);
  // A double click anywhere in the list, after the click's own selection.
  void listDoubleClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void OnHeaderClicked(int column);

  int m_nColumns = 0;
  int m_nSortColumn = -1;
  bool m_bAscending = true;
};
