/*
 * Drives the main dialog through its command ids, key presses and double clicks, and checks what
 * reaches the selected images list and the viewer. A test scans a folder into the thumbnail view,
 * selects items there, sends a command, then reads back the list's columns, the count label and
 * the recorded messages. Viewer requests are captured by a runner instead of opening a window. The
 * last test builds the folder and selection objects over bare widgets, without a dialog. Thumbnail
 * labels have two forms, the plain name and the size followed by the name, and both are covered.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "dialog_driver.h"
#include "folder_thumbnails.h"
#include "image_files.h"
#include "main_dialog.h"
#include "main_window_controls.h"
#include "resource_ids.h"
#include "selected_images.h"
#include "settings_store.h"
#include "shell_ui.h"
#include "temp_dir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Only text before the first line break is read as a size. "800x600\na.jpg" splits into 800, 600
// and the name, while "xmas.jpg" has no break, so its x separates nothing and both sizes stay 0. A
// missing number also gives 0, as in "x480\na.png".
TEST(SplitThumbLabel, TakesNameAndSizeFromEitherForm) {
  struct Case {
    const char* label;
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {
      {"800x600\na.jpg", "a.jpg", 800, 600},
      {"xmas.jpg", "xmas.jpg", 0, 0},                         // not drawn yet: the name alone
      {"0x0\nbox.jpg", "box.jpg", 0, 0},                      // could not be decoded
      {"12x34\nline\nbreak.jpg", "line\nbreak.jpg", 12, 34},  // the first line break splits
      {"640\nnox.png", "nox.png", 640, 0},                    // no "x" before the break
      {"x480\na.png", "a.png", 0, 480},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    const ThumbLabelParts parts = SplitThumbLabel(QString::fromUtf8(c.label));
    EXPECT_EQ(parts.name, QString::fromUtf8(c.name)) << c.label;
    EXPECT_EQ(parts.width, c.width) << c.label;
    EXPECT_EQ(parts.height, c.height) << c.label;
  }
}

// The main dialog over a folder of images; message boxes are recorded
// instead of shown.
class SelectedImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All three files hold 40x30 PNG data, even those named .jpg. The scan lists them by name, so
    // rows 0, 1 and 2 are a.jpg, b.png and xmas.jpg, and the tests rely on these indices.
    for (const char* name : {"a.jpg", "b.png", "xmas.jpg"})
      ASSERT_TRUE(WriteImageFile(m_dir.File(name), 40, 30, kFormatPng));
    // The runner must be in place before a test sends a view command, or the dialog would use its
    // own way of opening a viewer. It returns at once, so the command finishes without user input.
    m_dialog.SetViewerRunner(
        [this](SettingsStore&, const ViewerRequest& request) { m_viewers.push_back(request); });
    m_dialog.show();
  }

  void Show(const TempDir& dir) { m_dialog.ScanFolder(Q(dir.Path())); }
  CThumbnailListCtrl& Thumbnails() const { return ThumbnailView(m_dialog); }
  CReportListCtrl& List() const { return SelectedList(m_dialog); }
  // Clears first, so the selection is exactly the given rows and nothing carries over from an
  // earlier step in the same test.
  void SelectThumbnails(std::initializer_list<int> rows) {
    Thumbnails().clearSelection();
    for (const int row : rows) Thumbnails().item(row)->setSelected(true);
  }
  void SelectRows(std::initializer_list<int> rows) {
    List().clearSelection();
    for (const int row : rows) List().topLevelItem(row)->setSelected(true);
  }
  // Reads the raw text of a column in the current row order, so it also shows the effect of
  // sorting. Raw and displayed text can differ: a size of "0" is shown with a unit.
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < List().GetRowCount(); ++row)
      texts.append(List().GetRawText(row, column));
    return texts;
  }
  QStringList Messages() const {
    return QStringList(m_messages.Texts().begin(), m_messages.Texts().end());
  }
  QString CountText() const { return SelectedCount(m_dialog).text(); }

  TempDir m_dir;
  TempDir m_config;
  // Members are built in this order and destroyed in reverse: the settings path needs m_config,
  // and the dialog needs m_store, which has to outlive it.
  SettingsStore m_store{Q(m_config.File("settings.ini"))};
  RecordedMessages m_messages;
  CMainDialog m_dialog{m_store};
  std::vector<ViewerRequest> m_viewers;
};

TEST_F(SelectedImagesTest, AddsRowsWithTheFilesFacts) {
  Show(m_dir);
  const QDateTime stamp(QDate(2006, 3, 15), QTime(10, 30));
  QFile file(Q(m_dir.File("b.png")));
  // ReadWrite keeps the contents, where WriteOnly alone would truncate the file. setFileTime needs
  // an open file, and the stamp must be set before the Add command reads the date.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
  file.close();
  // Set by hand, so the test need not wait for the loader. The size column takes its 40x30 from
  // this label.
  Thumbnails().item(1)->setText("40x30\nb.png");  // as the loader labels it

  SelectThumbnails({1});
  m_dialog.OnCommand(res::main_dlg::kAdd);
  ASSERT_EQ(List().GetRowCount(), 1);
  const QString path = Q(m_dir.File("b.png"));
  EXPECT_EQ(Column(0), QStringList{"b.png"});
  EXPECT_EQ(Column(1), QStringList{QString::number(QFileInfo(path).size())});
  EXPECT_EQ(Column(2), QStringList{ui::FileTypeName(path)});
  EXPECT_EQ(Column(3), QStringList{"03/15/2006"});
  EXPECT_EQ(Column(4), QStringList{"40x30"});
  EXPECT_EQ(Column(5), QStringList{path});
  EXPECT_EQ(CountText(), "选定的图像: 1");
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SelectedImagesTest, SkipsFilesAlreadyListed) {
  Show(m_dir);
  SelectThumbnails({0, 2});
  m_dialog.OnCommand(res::main_dlg::kAdd);
  m_dialog.OnCommand(res::main_dlg::kAdd);  // the same again: nothing new, no message
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "xmas.jpg"}));
  // New rows go to the end, so b.png comes after xmas.jpg although it precedes it in the folder. A
  // set of three with two already listed adds one row.
  m_dialog.OnCommand(res::main_dlg::kAddAll);  // only the one missing
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "xmas.jpg", "b.png"}));
  EXPECT_EQ(CountText(), "选定的图像: 3");
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SelectedImagesTest, NameWithAnXBeforeItsThumbnailIsDrawn) {
  Show(m_dir);  // no events processed: every label is still the name
  SelectThumbnails({2});
  m_dialog.OnCommand(res::main_dlg::kAdd);
  EXPECT_EQ(Column(0), QStringList{"xmas.jpg"});
  // The size comes from the thumbnail label, not from the file, which is really 40x30. With no
  // size in the label yet, the row gets 0x0.
  EXPECT_EQ(Column(4), QStringList{"0x0"});
  EXPECT_EQ(Column(5), QStringList{Q(m_dir.File("xmas.jpg"))});
}

TEST_F(SelectedImagesTest, SameNameInAnotherFolderIsAnotherRow) {
  const TempDir other;
  // The names differ only in case and the folders differ too, so a duplicate check by bare name,
  // ignoring case, would wrongly drop this file.
  ASSERT_TRUE(WriteImageFile(other.File("A.JPG"), 8, 8, kFormatJpeg));
  Show(m_dir);
  SelectThumbnails({0});  // a.jpg
  m_dialog.OnCommand(res::main_dlg::kAdd);
  Show(other);
  SelectThumbnails({0});  // A.JPG
  m_dialog.OnCommand(res::main_dlg::kAdd);
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "A.JPG"}));
  EXPECT_EQ(CountText(), "选定的图像: 2");
}

TEST_F(SelectedImagesTest, AFileGoneBeforeItIsAddedIsStillListed) {
  Show(m_dir);
  // The file has to go after the scan, otherwise it would have no thumbnail to select.
  std::filesystem::remove(m_dir.File("a.jpg"));
  SelectThumbnails({0});
  m_dialog.OnCommand(res::main_dlg::kAdd);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].contains(Q(m_dir.File("a.jpg"))));
  EXPECT_EQ(Column(1), QStringList{"0"});
  // The raw text above is the bare number, while the cell displays it with its unit.
  EXPECT_EQ(List().topLevelItem(0)->text(1), "0 字节");
  EXPECT_EQ(Column(3), QStringList{"未知"});
}

TEST_F(SelectedImagesTest, AddWithoutSelectionAsksForOne) {
  Show(m_dir);
  m_dialog.OnCommand(res::main_dlg::kAdd);
  EXPECT_EQ(Messages(), QStringList{"请先在上方点击你想要选择的图像，然后请点击“添加”按钮!"});
  const TempDir empty;
  Show(empty);
  m_dialog.OnCommand(res::main_dlg::kAddAll);  // nothing to add, nothing said
  // Messages accumulate over the test, so a count still at 1 proves that Add All on an empty
  // folder stayed silent.
  EXPECT_EQ(Messages().size(), 1);
  EXPECT_EQ(List().GetRowCount(), 0);
}

TEST_F(SelectedImagesTest, RemovesTheSelectedRowsOrAll) {
  Show(m_dir);
  m_dialog.OnCommand(res::main_dlg::kAddAll);
  // Two rows that are not adjacent: taking out row 0 moves the others up, so removing by the old
  // index 2 afterwards would miss xmas.jpg.
  SelectRows({0, 2});
  m_dialog.OnCommand(res::main_dlg::kRemove);
  EXPECT_EQ(Column(0), QStringList{"b.png"});
  EXPECT_EQ(CountText(), "选定的图像: 1");

  m_dialog.OnCommand(res::main_dlg::kRemove);  // nothing selected
  EXPECT_EQ(Messages(), QStringList{"请先在下方点击你想要移除的图像，然后请点击“移除”按钮!"});
  EXPECT_EQ(List().GetRowCount(), 1);

  m_dialog.OnCommand(res::main_dlg::kRemoveAll);
  EXPECT_EQ(List().GetRowCount(), 0);
  EXPECT_EQ(CountText(), "选定的图像: 0");
}

TEST_F(SelectedImagesTest, DeleteKeyAndDoubleClickRemove) {
  Show(m_dir);
  m_dialog.OnCommand(res::main_dlg::kAddAll);
  SelectRows({1});
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "xmas.jpg"}));
  // With the selection cleared, the row to remove can only come from the double click itself.
  List().clearSelection();
  const QPoint onRow = List().visualItemRect(List().topLevelItem(0)).center();
  QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, onRow);
  EXPECT_EQ(Column(0), QStringList{"xmas.jpg"});
}

TEST_F(SelectedImagesTest, StartTakesThePathsInListOrder) {
  Show(m_dir);
  m_dialog.OnCommand(res::main_dlg::kAddAll);
  // Sorts by name in descending order. The paths must follow the rows as shown, not the order in
  // which they were added.
  List().SortByColumn(0, false);
  EXPECT_EQ(
      m_dialog.SelectedPaths(),
      (std::vector<std::string>{m_dir.File("xmas.jpg"), m_dir.File("b.png"), m_dir.File("a.jpg")}));
}

TEST_F(SelectedImagesTest, ViewImagesTakesTheWholeFolder) {
  Show(m_dir);
  Thumbnails().setCurrentRow(1);
  m_dialog.OnCommand(res::main_dlg::kViewImages);
  EXPECT_EQ(
      m_dialog.ViewPaths(),
      (std::vector<std::string>{m_dir.File("a.jpg"), m_dir.File("b.png"), m_dir.File("xmas.jpg")}));
  ASSERT_EQ(m_viewers.size(), 1u);
  // Compares addresses: the request points at the dialog's own vector, not at a copy. A request
  // recorded earlier therefore sees the new contents once the dialog fills that vector again.
  EXPECT_EQ(m_viewers[0].paths, &m_dialog.ViewPaths());
  EXPECT_EQ(m_viewers[0].mode, ViewerMode::FolderList);
  EXPECT_EQ(m_viewers[0].startIndex, 1);
  EXPECT_FALSE(m_viewers[0].preview);

  const TempDir other;
  ASSERT_TRUE(WriteImageFile(other.File("only.png"), 8, 8, kFormatPng));
  // The second scan replaces the first folder, so the double click must yield one path, with
  // nothing left from the three before.
  Show(other);
  const QPoint onItem = Thumbnails().visualItemRect(Thumbnails().item(0)).center();
  QTest::mouseDClick(Thumbnails().viewport(), Qt::LeftButton, {}, onItem);  // as View images
  EXPECT_EQ(m_dialog.ViewPaths(), std::vector<std::string>{other.File("only.png")});
  EXPECT_EQ(m_viewers.size(), 2u);

  // A folder without images opens no viewer.
  const TempDir empty;
  Show(empty);
  m_dialog.OnCommand(res::main_dlg::kViewImages);
  EXPECT_EQ(m_viewers.size(), 2u);
}

// The viewer starts at the thumbnail clicked last, or at the first; an
// empty folder shows nothing.
TEST(ShowFolderInViewer, StartsAtTheLastClickedThumbnail) {
  const TempDir dir;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    ASSERT_TRUE(WriteImageFile(dir.File(name), 8, 8, kFormatJpeg));
  CThumbnailListCtrl view;
  CReportListCtrl list;
  QLabel count;
  FolderThumbnails folder(view);
  const SelectedImages selected(folder, view, list, count);
  // The view needs a size and must be shown so that its items are laid out and item 2 has a
  // rectangle to click.
  view.resize(500, 300);
  view.show();
  folder.ScanFolder(Q(dir.Path()));

  std::vector<std::string> paths;
  EXPECT_EQ(selected.ShowFolderInViewer(paths), 0);  // nothing clicked yet
  EXPECT_EQ(paths.size(), 3u);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.visualItemRect(view.item(2)).center());
  EXPECT_EQ(selected.ShowFolderInViewer(paths), 2);

  const TempDir empty;
  folder.ScanFolder(Q(empty.Path()));
  // -1 means there is nothing to show. The vector keeps the three paths of the previous call, so a
  // caller must check the result before using it.
  EXPECT_EQ(selected.ShowFolderInViewer(paths), -1);
  EXPECT_EQ(paths.size(), 3u);  // untouched
}

}  // namespace
