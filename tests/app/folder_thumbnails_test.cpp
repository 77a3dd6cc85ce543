#include <gtest/gtest.h>

#include <filesystem>

#include <QTest>

#include "folder_thumbnails.h"
#include "image_files.h"
#include "pictures.h"
#include "resource_ids.h"
#include "temp_dir.h"
#include "test_images.h"
#include "thumbnail_list_ctrl.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// "<prefix><number>.jpg"
std::string NumberedJpeg(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  name += ".jpg";
  return name;
}

QImage PlaceholderCell() {
  return res::LoadBitmap(res::picture::kLoadingPlaceholder)
      .copy(0, 0, 96, 72)
      .convertToFormat(QImage::Format_RGB32);
}

QImage IconImage(const QListWidgetItem* item) {
  return item->icon().pixmap(QSize(96, 72)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Every label the view is given while the recorder lives.
class LabelRecorder {
 public:
  explicit LabelRecorder(QListWidget& view) {
    m_connection =
        QObject::connect(&view, &QListWidget::itemChanged,
                         [this](const QListWidgetItem* item) { m_labels.append(item->text()); });
  }
  ~LabelRecorder() { QObject::disconnect(m_connection); }
  QStringList Containing(const QString& part) const { return m_labels.filter(part); }

 private:
  QMetaObject::Connection m_connection;
  QStringList m_labels;
};

class FolderThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override { m_view.resize(600, 400); }

  bool WaitForLoader() {
    return QTest::qWaitFor([&] { return !m_folder.IsLoaderRunning(); }, 60000);
  }
  bool WaitForFirstThumbnail() {
    return QTest::qWaitFor([&] { return m_view.item(0)->text().contains(u'\n'); }, 60000);
  }
  QStringList Labels() const {
    QStringList labels;
    for (int i = 0; i < m_view.count(); ++i) labels.append(m_view.item(i)->text());
    return labels;
  }

  CThumbnailListCtrl m_view;
  FolderThumbnails m_folder{m_view};
};

TEST_F(FolderThumbnailsTest, ListsImageFilesInByteOrderThenDrawsThem) {
  const TempDir dir;
  ASSERT_TRUE(WriteImageFile(dir.File("B.jpg"), 400, 300, kFormatJpeg));
  ASSERT_TRUE(WriteImageFile(dir.File("a.jpg"), 300, 400, kFormatJpeg));
  ASSERT_TRUE(WriteImageFile(dir.File("photo.JPEG"), 1000, 100, kFormatJpeg));
  ASSERT_TRUE(WriteImageFile(dir.File("scan.TiFf"), 64, 48, kFormatTiff));
  ASSERT_TRUE(WriteImageFile(dir.File("x.PCX"), 50, 40, kFormatPcx));
  ASSERT_TRUE(WriteImageFile(dir.File("notbmp"), 20, 10, kFormatBmp));
  ASSERT_TRUE(WriteImageFile(dir.File(".hidden.png"), 8, 8, kFormatPng));
  WriteFileBytes(dir.File("broken.gif"), {'G', 'I', 'F', '8', '9', 'a'});
  for (const char* skipped : {"a.jpe", "b.ico", "readme.txt"})
    WriteFileBytes(dir.File(skipped), {1});
  fs::create_directory(dir.File("folder.jpg"));  // a folder is no image

  m_folder.ScanFolder(Q(dir.Path()) + "/");
  const std::vector<std::string> expected = {".hidden.png", "B.jpg",      "a.jpg",     "broken.gif",
                                             "notbmp",      "photo.JPEG", "scan.TiFf", "x.PCX"};
  EXPECT_EQ(m_folder.Names(), expected);
  EXPECT_EQ(m_folder.CurrentFolder(), dir.Path());  // without the trailing separator

  // At once: one placeholder item per name, labelled with the name.
  ASSERT_EQ(m_view.count(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m_view.item(i)->text(), Q(expected[i]));
    EXPECT_EQ(IconImage(m_view.item(i)), PlaceholderCell()) << i;
  }

  ASSERT_TRUE(WaitForLoader());
  EXPECT_EQ(Labels(), (QStringList{"8x8\n.hidden.png", "400x300\nB.jpg", "300x400\na.jpg",
                                   "0x0\nbroken.gif", "20x10\nnotbmp", "1000x100\nphoto.JPEG",
                                   "64x48\nscan.TiFf", "50x40\nx.PCX"}));
  EXPECT_EQ(IconImage(m_view.item(3)), PlaceholderCell());  // not decodable: keeps the placeholder
  const QImage tall = IconImage(m_view.item(2));            // 300 x 400: 54 wide at x 21
  EXPECT_EQ(tall.pixel(20, 36), qRgb(255, 255, 255));
  EXPECT_NE(tall.pixel(21, 36), qRgb(255, 255, 255));
  EXPECT_NE(tall.pixel(74, 36), qRgb(255, 255, 255));
  EXPECT_EQ(tall.pixel(75, 36), qRgb(255, 255, 255));
}

TEST_F(FolderThumbnailsTest, FoldersWithoutImagesGiveAnEmptyView) {
  const TempDir dir;
  WriteFileBytes(dir.File("notes.txt"), {1});
  fs::create_directory(dir.File("sub"));
  ASSERT_TRUE(WriteImageFile(dir.File("sub/inside.jpg"), 8, 8, kFormatJpeg));
  const TempDir withImage;
  ASSERT_TRUE(WriteImageFile(withImage.File("one.png"), 8, 8, kFormatPng));

  for (const QString& folder : {Q(dir.Path()), QString(), Q(dir.File("missing"))}) {
    m_folder.ScanFolder(Q(withImage.Path()));
    ASSERT_EQ(m_view.count(), 1);
    m_folder.ScanFolder(folder);
    EXPECT_EQ(m_view.count(), 0) << folder.toStdString();
    EXPECT_TRUE(m_folder.Names().empty());
    EXPECT_FALSE(m_folder.IsLoaderRunning());  // ends at once
  }
}

TEST_F(FolderThumbnailsTest, NoThumbnailOfAnOldFolderReachesTheNewOne) {
  // Two folders of as many files, the old one slow enough to be still
  // loading at the switch.
  const TempDir oldFolder;
  const TempDir newFolder;
  const std::vector<uint8_t> oldPhoto = EncodeToBytes(MakePlasma(1024, 768), kFormatJpeg);
  const std::vector<uint8_t> newPicture = EncodeToBytes(MakePlasma(123, 45), kFormatPng);
  for (int i = 0; i < 300; ++i) {
    WriteFileBytes(oldFolder.File(NumberedJpeg("old", 1000 + i)), oldPhoto);
    WriteFileBytes(newFolder.File(NumberedJpeg("new", 1000 + i)), newPicture);
  }

  m_folder.ScanFolder(Q(oldFolder.Path()));
  ASSERT_TRUE(WaitForFirstThumbnail());
  ASSERT_TRUE(m_folder.IsLoaderRunning());

  m_folder.ScanFolder(Q(newFolder.Path()));
  ASSERT_EQ(m_view.count(), 300);
  for (int i = 0; i < m_view.count(); ++i) {
    ASSERT_EQ(m_view.item(i)->text(), Q(NumberedJpeg("new", 1000 + i)));
    ASSERT_EQ(IconImage(m_view.item(i)), PlaceholderCell());
  }
  const LabelRecorder changes(m_view);
  ASSERT_TRUE(WaitForLoader());
  QTest::qWait(200);  // a chance for any late result of the old folder to arrive
  EXPECT_EQ(changes.Containing("1024x768"), QStringList());  // the old pictures' size
  for (int i = 0; i < m_view.count(); ++i)
    EXPECT_EQ(m_view.item(i)->text(), "123x45\n" + Q(NumberedJpeg("new", 1000 + i)));
}

// Stopping returns at once and leaves the view to the caller: the files
// being decoded at that moment end on their own, unseen.
TEST_F(FolderThumbnailsTest, NothingChangesAfterAStop) {
  const TempDir dir;
  const std::vector<uint8_t> photo = EncodeToBytes(MakePlasma(1024, 768), kFormatJpeg);
  for (int i = 0; i < 300; ++i) WriteFileBytes(dir.File(NumberedJpeg("p", 1000 + i)), photo);
  m_folder.ScanFolder(Q(dir.Path()));
  ASSERT_TRUE(WaitForFirstThumbnail());
  m_folder.StopThumbnailLoader();
  EXPECT_FALSE(m_folder.IsLoaderRunning());
  const LabelRecorder changes(m_view);
  QTest::qWait(200);
  EXPECT_EQ(changes.Containing(""), QStringList());
  EXPECT_EQ(m_view.count(), 300);
}

// The viewer takes files out of the folder shown and puts them back while
// the loader may still be running: each thumbnail reaches its own file's
// item.
TEST_F(FolderThumbnailsTest, NamesThatGoAndComeBackKeepTheirOwnThumbnails) {
  const TempDir dir;
  auto name = [](int i) {
    std::string text = "p";
    text += std::to_string(1000 + i);
    text += ".png";
    return text;
  };
  auto label = [&](int i) { return QString("%1x50\n").arg(100 + i) + Q(name(i)); };
  for (int i = 0; i < 20; ++i)  // each as wide as its number tells
    WriteFileBytes(dir.File(name(i)), EncodeToBytes(MakePlasma(100 + i, 50), kFormatPng));

  m_folder.ScanFolder(Q(dir.Path()));
  // Before any thumbnail has arrived: all of them come from the run that
  // still counts these two.
  EXPECT_TRUE(m_folder.RemoveImage(name(0)));
  EXPECT_TRUE(m_folder.RemoveImage(name(5)));
  EXPECT_FALSE(m_folder.RemoveImage("p9999.png"));
  ASSERT_TRUE(WaitForLoader());
  QStringList expected;
  for (int i = 1; i < 20; ++i)
    if (i != 5) expected.append(label(i));
  EXPECT_EQ(Labels(), expected);
  EXPECT_EQ(m_folder.Names().size(), 18u);

  EXPECT_TRUE(m_folder.InsertImage(name(5)));
  EXPECT_FALSE(m_folder.InsertImage(name(5)));
  ASSERT_EQ(m_view.count(), 19);
  EXPECT_EQ(m_view.item(4)->text(), Q(name(5)));  // its place, with the placeholder first
  EXPECT_EQ(IconImage(m_view.item(4)), PlaceholderCell());
  ASSERT_TRUE(WaitForLoader());
  expected.insert(4, label(5));
  EXPECT_EQ(Labels(), expected);
  EXPECT_EQ(m_folder.Names()[4], name(5));
}

}  // namespace
