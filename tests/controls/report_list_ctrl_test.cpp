/*
 * Drives CReportListCtrl through its own calls and through real mouse, key and context menu
 * events. The fixture fills a shown list with raw texts, and the tests compare row order,
 * selection, displayed texts and emitted signals. Rows are recognised by the name in column 0, so
 * a sort on another column is read back through Column(0). Removal by key or menu is only a
 * request sent as a signal, and the rows stay until RemoveRow or RemoveAllRows is called.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "popup_chooser.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"

namespace {

const QString kColumns = QStringLiteral("名称,110;大小,60;类型,110;修改日期,100;属性,70;路径,200");

// Sorting follows the UI language; the program's is Chinese.
class ReportListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the default is replaced, so that TearDown can restore it and later tests in the
    // process don't inherit the Chinese locale.
    m_previousLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    m_list.CreateColumns(kColumns);
    m_list.resize(800, 300);
    // Shown at a fixed size so that header sections and rows have positions on which the tests can
    // click.
    m_list.show();
  }
  void TearDown() override { QLocale::setDefault(m_previousLocale); }

  void AddRows(const std::vector<QStringList>& rows) {
    for (const QStringList& row : rows) m_list.AppendRow(row);
  }
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < m_list.GetRowCount(); ++row)
      texts.append(m_list.GetRawText(row, column));
    return texts;
  }
  void ClickHeader(int column) {
    QHeaderView* header = m_list.header();
    // The 5 pixels keep the click away from the section's left boundary, where the header may take
    // it as a grip for resizing instead of a click on the column.
    const QPoint inside(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inside);
  }

  QLocale m_previousLocale;
  CReportListCtrl m_list;
};

TEST(ReportListColumns, ParsesTheColumnText) {
  struct Case {
    const char* columns;
    QStringList titles;
    QList<int> widths;
  };
  const Case cases[] = {
      {"名称,110;大小,60;类型,110;修改日期,100;属性,70;路径,200",
       {"名称", "大小", "类型", "修改日期", "属性", "路径"},
       {110, 60, 110, 100, 70, 200}},
      {"a,10;b,20;", {"a", "b"}, {10, 20}},             // trailing ";"
      {"a,10;b", {"a"}, {10}},                          // last entry without ","
      {"a, 15px;b,;c,x", {"a", "b", "c"}, {15, 0, 0}},  // widths read as atoi does
      {"a;b,30", {"a;b"}, {30}},                        // the title runs up to the first ","
      {"no commas", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    CReportListCtrl list;
    // True is expected for each text, even for those that yield no column.
    EXPECT_TRUE(list.CreateColumns(QString::fromUtf8(c.columns)));
    ASSERT_EQ(list.GetColumnCount(), c.titles.size());
    ASSERT_EQ(list.columnCount(), c.titles.size());
    for (int i = 0; i < c.titles.size(); ++i) {
      EXPECT_EQ(list.headerItem()->text(i), c.titles[i]);
      EXPECT_EQ(list.header()->sectionSize(i), c.widths[i]);
    }
  }
}

TEST_F(ReportListTest, ShowsByteCountsAndKeepsTheRawTexts) {
  const int first =
      m_list.AppendRow({"1024", "1025", "JPEG 图像", "03/15/2006", "800x600", "/p/1024"});
  const int second = m_list.AppendRow({"short"});  // missing texts are empty
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  const QTreeWidgetItem* row = m_list.topLevelItem(0);
  EXPECT_EQ(row->text(0), "1024");  // the name column is never reformatted
  EXPECT_EQ(row->text(1), "1KB");
  EXPECT_EQ(row->text(2), "JPEG 图像");
  EXPECT_EQ(row->text(3), "03/15/2006");
  EXPECT_EQ(m_list.GetRawText(0, 1), "1025");
  // The missing path is stored as an empty text, which counts as the number 0, so it is shown as a
  // byte count although its raw text stays empty.
  EXPECT_EQ(m_list.topLevelItem(1)->text(5), "0 字节");
  EXPECT_EQ(m_list.GetRawText(1, 5), "");
  EXPECT_EQ(m_list.GetRawText(5, 0), "");  // outside the list
}

// One column to sort by. The orders are given as names because those are unique in kRows, even
// where the sorted column has ties.
struct SortCase {
  int column;
  QStringList ascending;   // names after the first click
  QStringList descending;  // names after the second click
};

// Two rows tie on size (900) and two on date (03/15/2006): a stable sort keeps
// them in the order they had.
const std::vector<QStringList> kRows = {
    {"b.jpg", "2048", "JPEG 图像", "03/15/2006", "800x600", "/p/b.jpg"},
    {"a.png", "900", "PNG 图像", "未知", "0x0", "/p/a.png"},
    {"C.gif", "1025", "GIF 图像", "12/31/2005", "1024x768", "/q/C.gif"},
    {"a.bmp", "900", "BMP 图像", "03/15/2006", "10x10", "/p/a.bmp"},
};

TEST_F(ReportListTest, HeaderClicksSortEachKindOfColumn) {
  // The second click is not a plain reversal. By size the first click gives a.png, a.bmp, C.gif,
  // b.jpg; the second puts b.jpg and C.gif in front but leaves a.png before a.bmp, as both have
  // 900. By date, the unknown one ranks after the real dates and so comes first when descending.
  const SortCase cases[] = {
      {0, {"a.bmp", "a.png", "b.jpg", "C.gif"}, {"C.gif", "b.jpg", "a.png", "a.bmp"}},
      {1, {"a.png", "a.bmp", "C.gif", "b.jpg"}, {"b.jpg", "C.gif", "a.png", "a.bmp"}},
      {2, {"a.bmp", "C.gif", "b.jpg", "a.png"}, {"a.png", "b.jpg", "C.gif", "a.bmp"}},
      {3, {"C.gif", "b.jpg", "a.bmp", "a.png"}, {"a.png", "b.jpg", "a.bmp", "C.gif"}},
      {4, {"a.png", "a.bmp", "b.jpg", "C.gif"}, {"C.gif", "b.jpg", "a.bmp", "a.png"}},
      {5, {"a.bmp", "a.png", "b.jpg", "C.gif"}, {"C.gif", "b.jpg", "a.png", "a.bmp"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.column);
    // The list is shared by the cases, so it is refilled to start the ties in the order of kRows.
    // Each case uses a different column, so its first click sorts ascending.
    m_list.RemoveAllRows();
    AddRows(kRows);
    ClickHeader(c.column);
    EXPECT_EQ(Column(0), c.ascending);
    EXPECT_EQ(m_list.header()->sortIndicatorSection(), c.column);
    EXPECT_EQ(m_list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(c.column);
    EXPECT_EQ(Column(0), c.descending);
    EXPECT_EQ(m_list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(m_list.IsSortAscending());
  }
}

TEST_F(ReportListTest, AnotherColumnSortsAscendingAndAppendsStayAtTheEnd) {
  AddRows(kRows);
  // Two clicks leave column 1 descending, which shows that the next column doesn't take over that
  // direction.
  ClickHeader(1);
  ClickHeader(1);
  ClickHeader(0);
  EXPECT_EQ(m_list.GetSortColumn(), 0);
  EXPECT_TRUE(m_list.IsSortAscending());
  // By name this row would come first, so finding it last shows that appending doesn't sort again.
  m_list.AppendRow({"0first.jpg", "1", "", "", "", "/0first.jpg"});
  EXPECT_EQ(Column(0), (QStringList{"a.bmp", "a.png", "b.jpg", "C.gif", "0first.jpg"}));
}

TEST_F(ReportListTest, SelectionAndCurrentRowMoveWithTheirRows) {
  AddRows(kRows);
  m_list.topLevelItem(0)->setSelected(true);                                        // b.jpg
  m_list.topLevelItem(3)->setSelected(true);                                        // a.bmp
  // NoUpdate moves the current row without touching the selection, so the two can be followed
  // separately. After the sort the order is a.bmp, a.png, b.jpg, C.gif, which puts the selected
  // rows at 0 and 2.
  m_list.setCurrentItem(m_list.topLevelItem(2), 0, QItemSelectionModel::NoUpdate);  // C.gif
  m_list.SortByColumn(0, true);
  EXPECT_EQ(m_list.GetSelectedRows(), (QList<int>{0, 2}));  // a.bmp, b.jpg
  EXPECT_EQ(m_list.currentItem()->text(0), "C.gif");
}

TEST_F(ReportListTest, RemovesOneRowOrAll) {
  AddRows(kRows);
  m_list.RemoveRow(1);
  EXPECT_EQ(Column(0), (QStringList{"b.jpg", "C.gif", "a.bmp"}));
  m_list.RemoveRow(7);  // no such row
  EXPECT_EQ(m_list.GetRowCount(), 3);
  m_list.RemoveAllRows();
  EXPECT_EQ(m_list.GetRowCount(), 0);
  // Removing the rows leaves the columns in place.
  EXPECT_EQ(m_list.GetColumnCount(), 6);
}

TEST_F(ReportListTest, DeleteKeyAsksForRemovalEvenWhenEmpty) {
  // The spy is set up before the first key press, so commands[0] comes from the empty list and
  // commands[1] from the filled one.
  QSignalSpy commands(&m_list, &CReportListCtrl::commandRequested);
  QTest::keyClick(&m_list, Qt::Key_Delete);
  AddRows(kRows);
  QTest::keyClick(&m_list, Qt::Key_Delete);
  ASSERT_EQ(commands.count(), 2);
  EXPECT_EQ(commands[0][0].toInt(), res::main_dlg::kRemove);
  EXPECT_EQ(commands[1][0].toInt(), res::main_dlg::kRemove);
  EXPECT_EQ(m_list.GetRowCount(), 4);  // the owner removes
}

TEST_F(ReportListTest, CtrlASelectsEveryRow) {
  QTest::keyClick(&m_list, Qt::Key_A, Qt::ControlModifier);  // empty: nothing to do
  EXPECT_TRUE(m_list.GetSelectedRows().isEmpty());
  AddRows(kRows);
  QTest::keyClick(&m_list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(m_list.GetSelectedRows(), (QList<int>{0, 1, 2, 3}));
  // Selecting everything also makes the last row current.
  EXPECT_EQ(m_list.currentItem(), m_list.topLevelItem(3));
}

TEST_F(ReportListTest, ContextMenuOffersRemoval) {
  AddRows(kRows);
  QSignalSpy commands(&m_list, &CReportListCtrl::commandRequested);
  {
    // Must exist before the event is sent: its timer answers the menu while sendEvent is still
    // running, so the texts are ready on the next line.
    PopupChooser chooser(res::main_dlg::kRemove);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            m_list.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(m_list.viewport(), &event);
    EXPECT_EQ(chooser.Texts(), QStringList{"从列表中移除(&R)"});
  }
  {
    PopupChooser dismiss(0);
    // The keyboard's menu key must open the same menu. Dismissing it records the item but requests
    // nothing, so the count below stays at the one command from the first block.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            m_list.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_list.viewport(), &event);
    EXPECT_EQ(dismiss.Texts().size(), 1);
  }
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands[0][0].toInt(), res::main_dlg::kRemove);
}

TEST_F(ReportListTest, DoubleClickIsHandedOn) {
  AddRows(kRows);
  QSignalSpy clicks(&m_list, &CReportListCtrl::listDoubleClicked);
  const QPoint onRow = m_list.visualItemRect(m_list.topLevelItem(1)).center();
  QTest::mouseDClick(m_list.viewport(), Qt::LeftButton, {}, onRow);
  // This point is 5 pixels above the bottom of the viewport, below the four rows, so a double
  // click on empty space must be reported too.
  QTest::mouseDClick(m_list.viewport(), Qt::LeftButton, {},
                     QPoint(10, m_list.viewport()->height() - 5));
  EXPECT_EQ(clicks.count(), 2);
}

}  // namespace
