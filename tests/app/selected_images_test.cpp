#include <gtest/gtest.h>

#include <filesystem>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "image_files.h"
#include "main_dialog_host.h"
#include "message_box.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "shell_ui.h"
#include "temp_dir.h"
#include "thumbnail_list_ctrl.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

TEST(SplitThumbLabel, TakesNameAndSizeFromEitherForm) {
  struct Case {
    const char* label;
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {
      {"800x600\na.jpg", "a.jpg", 800, 600},
      {"xmas.jpg", "xmas.jpg", 0, 0},           // not drawn yet: the name alone
      {"0x0\nbox.jpg", "box.jpg", 0, 0},        // could not be decoded
      {"12x34\nline\nbreak.jpg", "line\nbreak.jpg", 12, 34},  // the first line break splits
      {"640\nnox.png", "nox.png", 640, 0},      // no "x" before the break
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

// The main dialog's list parts over a folder of images; message boxes are
// recorded instead of shown.
class SelectedImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.jpg", "b.png", "xmas.jpg"})
      ASSERT_TRUE(WriteImageFile(m_dir.File(name), 40, 30, kFormatPng));
    m_host.show();
  }

  void Show(const TempDir& dir) { m_host.Folder().ScanFolder(Q(dir.Path())); }
  void SelectThumbnails(std::initializer_list<int> rows) {
    m_host.Thumbnails().clearSelection();
    for (const int row : rows) m_host.Thumbnails().item(row)->setSelected(true);
  }
  void SelectRows(std::initializer_list<int> rows) {
    m_host.List().clearSelection();
    for (const int row : rows) m_host.List().topLevelItem(row)->setSelected(true);
  }
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < m_host.List().GetRowCount(); ++row) texts.append(m_host.List().GetRawText(row, column));
    return texts;
  }
  QString CountText() const { return m_host.Count().text(); }

  TempDir m_dir;
  TempDir m_config;
  SettingsStore m_store{Q(m_config.File("settings.ini"))};
  MainDialogHost m_host{m_store, Q(m_config.Path())};
  QStringList m_messages;
  ui::ScopedMessageBoxHook m_hook{[this](QWidget*, QMessageBox::Icon, const QString&, const QString& text,
                                         QMessageBox::StandardButtons) {
    m_messages.append(text);
    return QMessageBox::Ok;
  }};
};

TEST_F(SelectedImagesTest, AddsRowsWithTheFilesFacts) {
  Show(m_dir);
  const QDateTime stamp(QDate(2006, 3, 15), QTime(10, 30));
  QFile file(Q(m_dir.File("b.png")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
  file.close();
  m_host.Thumbnails().item(1)->setText("40x30\nb.png");  // as the loader labels it

  SelectThumbnails({1});
  m_host.OnCommand(res::main_dlg::kAdd);
  ASSERT_EQ(m_host.List().GetRowCount(), 1);
  const QString path = Q(m_dir.File("b.png"));
  EXPECT_EQ(Column(0), QStringList{"b.png"});
  EXPECT_EQ(Column(1), QStringList{QString::number(QFileInfo(path).size())});
  EXPECT_EQ(Column(2), QStringList{ui::FileTypeName(path)});
  EXPECT_EQ(Column(3), QStringList{"03/15/2006"});
  EXPECT_EQ(Column(4), QStringList{"40x30"});
  EXPECT_EQ(Column(5), QStringList{path});
  EXPECT_EQ(CountText(), "选定的图像: 1");
  EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SelectedImagesTest, SkipsFilesAlreadyListed) {
  Show(m_dir);
  SelectThumbnails({0, 2});
  m_host.OnCommand(res::main_dlg::kAdd);
  m_host.OnCommand(res::main_dlg::kAdd);  // the same again: nothing new, no message
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "xmas.jpg"}));
  m_host.OnCommand(res::main_dlg::kAddAll);  // only the one missing
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "xmas.jpg", "b.png"}));
  EXPECT_EQ(CountText(), "选定的图像: 3");
  EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SelectedImagesTest, NameWithAnXBeforeItsThumbnailIsDrawn) {
  Show(m_dir);  // no events processed: every label is still the name
  SelectThumbnails({2});
  m_host.OnCommand(res::main_dlg::kAdd);
  EXPECT_EQ(Column(0), QStringList{"xmas.jpg"});
  EXPECT_EQ(Column(4), QStringList{"0x0"});
  EXPECT_EQ(Column(5), QStringList{Q(m_dir.File("xmas.jpg"))});
}

TEST_F(SelectedImagesTest, SameNameInAnotherFolderIsAnotherRow) {
  const TempDir other;
  ASSERT_TRUE(WriteImageFile(other.File("A.JPG"), 8, 8, kFormatJpeg));
  Show(m_dir);
  SelectThumbnails({0});  // a.jpg
  m_host.OnCommand(res::main_dlg::kAdd);
  Show(other);
  SelectThumbnails({0});  // A.JPG
  m_host.OnCommand(res::main_dlg::kAdd);
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "A.JPG"}));
  EXPECT_EQ(CountText(), "选定的图像: 2");
}

TEST_F(SelectedImagesTest, AFileGoneBeforeItIsAddedIsStillListed) {
  Show(m_dir);
  std::filesystem::remove(m_dir.File("a.jpg"));
  SelectThumbnails({0});
  m_host.OnCommand(res::main_dlg::kAdd);
  ASSERT_EQ(m_messages.size(), 1);
  EXPECT_TRUE(m_messages[0].contains(Q(m_dir.File("a.jpg"))));
  EXPECT_EQ(Column(1), QStringList{"0"});
  EXPECT_EQ(m_host.List().topLevelItem(0)->text(1), "0 字节");
  EXPECT_EQ(Column(3), QStringList{"未知"});
}

TEST_F(SelectedImagesTest, AddWithoutSelectionAsksForOne) {
  Show(m_dir);
  m_host.OnCommand(res::main_dlg::kAdd);
  EXPECT_EQ(m_messages, QStringList{"请先在上方点击你想要选择的图像，然后请点击“添加”按钮!"});
  const TempDir empty;
  Show(empty);
  m_host.OnCommand(res::main_dlg::kAddAll);  // nothing to add, nothing said
  EXPECT_EQ(m_messages.size(), 1);
  EXPECT_EQ(m_host.List().GetRowCount(), 0);
}

TEST_F(SelectedImagesTest, RemovesTheSelectedRowsOrAll) {
  Show(m_dir);
  m_host.OnCommand(res::main_dlg::kAddAll);
  SelectRows({0, 2});
  m_host.OnCommand(res::main_dlg::kRemove);
  EXPECT_EQ(Column(0), QStringList{"b.png"});
  EXPECT_EQ(CountText(), "选定的图像: 1");

  m_host.OnCommand(res::main_dlg::kRemove);  // nothing selected
  EXPECT_EQ(m_messages, QStringList{"请先在下方点击你想要移除的图像，然后请点击“移除”按钮!"});
  EXPECT_EQ(m_host.List().GetRowCount(), 1);

  m_host.OnCommand(res::main_dlg::kRemoveAll);
  EXPECT_EQ(m_host.List().GetRowCount(), 0);
  EXPECT_EQ(CountText(), "选定的图像: 0");
}

TEST_F(SelectedImagesTest, DeleteKeyAndDoubleClickRemove) {
  Show(m_dir);
  m_host.OnCommand(res::main_dlg::kAddAll);
  SelectRows({1});
  QTest::keyClick(&m_host.List(), Qt::Key_Delete);
  EXPECT_EQ(Column(0), (QStringList{"a.jpg", "xmas.jpg"}));
  m_host.List().clearSelection();
  const QPoint onRow = m_host.List().visualItemRect(m_host.List().topLevelItem(0)).center();
  QTest::mouseDClick(m_host.List().viewport(), Qt::LeftButton, {}, onRow);
  EXPECT_EQ(Column(0), QStringList{"xmas.jpg"});
}

TEST_F(SelectedImagesTest, StartTakesThePathsInListOrder) {
  Show(m_dir);
  m_host.OnCommand(res::main_dlg::kAddAll);
  m_host.List().SortByColumn(0, false);
  EXPECT_EQ(m_host.Selected().SelectedPaths(),
            (std::vector<std::string>{m_dir.File("xmas.jpg"), m_dir.File("b.png"), m_dir.File("a.jpg")}));
}

TEST_F(SelectedImagesTest, ViewImagesTakesTheWholeFolder) {
  Show(m_dir);
  m_host.OnCommand(res::main_dlg::kViewImages);  // nothing clicked yet: the first image
  EXPECT_EQ(m_host.m_nViewerStart, 0);
  EXPECT_EQ(m_host.m_arrViewPaths,
            (std::vector<std::string>{m_dir.File("a.jpg"), m_dir.File("b.png"), m_dir.File("xmas.jpg")}));

  const QPoint onItem = m_host.Thumbnails().visualItemRect(m_host.Thumbnails().item(2)).center();
  QTest::mouseDClick(m_host.Thumbnails().viewport(), Qt::LeftButton, {}, onItem);
  EXPECT_EQ(m_host.m_nViewerStart, 2);

  const TempDir empty;
  Show(empty);
  m_host.m_nViewerStart = 99;
  m_host.OnCommand(res::main_dlg::kViewImages);
  EXPECT_EQ(m_host.m_nViewerStart, -1);
  EXPECT_EQ(m_host.m_arrViewPaths.size(), 3u);  // untouched
}

}  // namespace
