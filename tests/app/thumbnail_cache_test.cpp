#include <gtest/gtest.h>

#include <filesystem>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include "image_files.h"
#include "temp_dir.h"
#include "test_images.h"
#include "thumbnail_cache.h"
#include "thumbnail_image.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The names other programs give the same files: the URI's escaping decides
// the MD5, so it must be the file managers' own.
TEST(ThumbnailCache, NamesThumbnailsAsFileManagersDo) {
  EXPECT_EQ(ThumbnailCache::ThumbnailName(QStringLiteral("/home/jens/photos/me.png")),
            QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/a b/c.jpg", "file:///a%20b/c.jpg"},
      {"/照片/1.png", "file:///%E7%85%A7%E7%89%87/1.png"},
      {"/x/!$&'()*+,-.:=@_~.jpg", "file:///x/!$&'()*+,-.:=@_~.jpg"},
      {"/x/#%;?[]^`{|}\"<>\\.jpg", "file:///x/%23%25%3B%3F%5B%5D%5E%60%7B%7C%7D%22%3C%3E%5C.jpg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThumbnailCache::FileUri(QString::fromUtf8(c.path)), QByteArray(c.uri)) << c.path;
}

TEST(ThumbnailCache, TakesTheUsersCacheFolderFromTheEnvironment) {
  const QByteArray saved = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", "/somewhere/cache");
  EXPECT_EQ(ThumbnailCache::UserCacheHome(), QStringLiteral("/somewhere/cache"));
  qputenv("XDG_CACHE_HOME", "relative/cache");  // invalid: ignored
  EXPECT_EQ(ThumbnailCache::UserCacheHome(), QDir::homePath() + "/.cache");
  qputenv("XDG_CACHE_HOME", saved);
}

// A photo in a folder of its own and a cache home beside it.
class ThumbnailCacheFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(m_dir.File("photos"));
    ASSERT_TRUE(WriteImageFile(Photo(), 1600, 1200, kFormatJpeg));
  }
  std::string Photo() const { return m_dir.File("photos/me.jpg"); }
  QString CacheFile(const ThumbnailCache::Flavour& flavour = ThumbnailCache::kNormal) const {
    return m_cache.ThumbnailPath(QFileInfo(Q(Photo())), flavour);
  }
  Thumbnail Make(double scale = 1.0) const { return MakeThumbnail(Photo(), {scale, &m_cache}); }
  // Replaces the stored picture by a red one, keeping what it says of its file.
  void PaintCachedRed(const QString& file) const {
    QImage stored(file);
    ASSERT_FALSE(stored.isNull());
    QImage red(stored.size(), QImage::Format_RGB32);
    red.fill(Qt::red);
    for (const QString& key : stored.textKeys()) red.setText(key, stored.text(key));
    ASSERT_TRUE(red.save(file, "PNG"));
  }
  static bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 50 && qBlue(pixel) < 50;
  }
  void SetModified(const std::string& path, const QDateTime& when) const {
    QFile file(Q(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }

  TempDir m_dir;
  ThumbnailCache m_cache{Q(m_dir.File("cache"))};
};

TEST_F(ThumbnailCacheFiles, WritesTheThumbnailThenUsesIt) {
  const Thumbnail made = Make();
  ASSERT_FALSE(made.cell.isNull());
  const QImage stored(CacheFile());
  ASSERT_FALSE(stored.isNull());
  EXPECT_EQ(stored.size(), QSize(128, 96));
  EXPECT_EQ(stored.text("Thumb::URI"), "file://" + Q(Photo()));
  EXPECT_EQ(stored.text("Thumb::MTime"),
            QString::number(QFileInfo(Q(Photo())).lastModified().toSecsSinceEpoch()));
  EXPECT_EQ(stored.text("Thumb::Image::Width"), "1600");
  EXPECT_EQ(QFile::permissions(CacheFile()) & (QFile::ReadOther | QFile::ReadGroup), 0);

  // The next visit takes the stored picture, as it would one a file manager made.
  PaintCachedRed(CacheFile());
  const Thumbnail again = Make();
  EXPECT_EQ(again.width, 1600u);
  EXPECT_EQ(again.height, 1200u);
  EXPECT_TRUE(IsRed(again.cell.pixel(48, 36)));

  // A small picture decodes as fast as its thumbnail would load: none is stored.
  const std::string small = m_dir.File("photos/small.jpg");
  ASSERT_TRUE(WriteImageFile(small, 640, 480, kFormatJpeg));
  EXPECT_FALSE(MakeThumbnail(small, {1.0, &m_cache}).cell.isNull());
  EXPECT_FALSE(QFile::exists(m_cache.ThumbnailPath(QFileInfo(Q(small)), ThumbnailCache::kNormal)));
}

TEST_F(ThumbnailCacheFiles, MakesItAgainWhenTheFileChanged) {
  Make();
  PaintCachedRed(CacheFile());
  ASSERT_TRUE(WriteImageFile(Photo(), 1000, 1500, kFormatJpeg));
  SetModified(Photo(), QDateTime::currentDateTime().addSecs(10));
  const Thumbnail changed = Make();
  EXPECT_EQ(changed.width, 1000u);
  EXPECT_FALSE(IsRed(changed.cell.pixel(48, 36)));
  EXPECT_EQ(QImage(CacheFile()).size(), QSize(85, 128));
}

// Whatever lies at the thumbnail's name, if it is not this file's thumbnail,
// is left unused and replaced.
TEST_F(ThumbnailCacheFiles, ReplacesDamagedAndForeignThumbnails) {
  Make();
  const QByteArray good = ReadFile(CacheFile());
  QImage foreign(QSize(128, 96), QImage::Format_RGB32);
  foreign.fill(Qt::red);
  foreign.setText("Thumb::URI", "file:///elsewhere/other.jpg");
  foreign.setText("Thumb::MTime", QImage(CacheFile()).text("Thumb::MTime"));
  const std::vector<std::pair<const char*, QByteArray>> bad = {
      {"cut", good.left(good.size() / 2)},
      {"not a picture", QByteArray("just text")},
      {"empty", QByteArray()},
      {"foreign", PngBytes(foreign)},
  };
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    WriteFile(CacheFile(), bytes);
    const Thumbnail t = Make();
    EXPECT_FALSE(IsRed(t.cell.pixel(48, 36)));
    EXPECT_EQ(t.width, 1600u);
    EXPECT_EQ(QImage(CacheFile()).text("Thumb::URI"), "file://" + Q(Photo()));
  }
}

// A file manager's larger thumbnail serves a smaller screen; a large screen
// gets cells at its device pixels, from the large size.
TEST_F(ThumbnailCacheFiles, UsesTheSizeTheScreenNeeds) {
  const Thumbnail sharp = Make(2.0);
  EXPECT_EQ(sharp.cell.size(), QSize(192, 144));
  EXPECT_EQ(sharp.cell.devicePixelRatio(), 2.0);
  EXPECT_EQ(QImage(CacheFile(ThumbnailCache::kLarge)).size(), QSize(256, 192));
  EXPECT_FALSE(QFile::exists(CacheFile()));

  PaintCachedRed(CacheFile(ThumbnailCache::kLarge));
  const Thumbnail plain = Make();
  EXPECT_EQ(plain.cell.size(), QSize(96, 72));
  EXPECT_TRUE(IsRed(plain.cell.pixel(48, 36)));
}

// The cache writes only inside the cache folder, and makes no thumbnails
// of its own thumbnails.
TEST_F(ThumbnailCacheFiles, NeverWritesOutsideTheCacheFolder) {
  const std::string outside = m_dir.File("outside");
  fs::create_directories(outside);
  fs::create_directories(m_dir.File("cache/thumbnails"));
  fs::create_directory_symlink(outside, m_dir.File("cache/thumbnails/normal"));
  EXPECT_FALSE(Make().cell.isNull());  // the thumbnail is still made, only not stored
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove(m_dir.File("cache/thumbnails/normal"));

  // A link at the thumbnail's own name is replaced, not written through.
  fs::create_directories(m_dir.File("cache/thumbnails/normal"));
  const std::string target = outside + "/precious.txt";
  WriteFileBytes(target, {'k', 'e', 'e', 'p'});
  fs::create_symlink(target, CacheFile().toStdString());
  Make();
  EXPECT_EQ(ReadFileBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::is_symlink(CacheFile().toStdString()));
  EXPECT_FALSE(QImage(CacheFile()).isNull());

  // A picture inside the cache folder gets no thumbnail of its own.
  const std::string inCache = m_dir.File("cache/thumbnails/picture.jpg");
  ASSERT_TRUE(WriteImageFile(inCache, 1280, 960, kFormatJpeg));
  EXPECT_FALSE(MakeThumbnail(inCache, {1.0, &m_cache}).cell.isNull());
  EXPECT_FALSE(
      QFile::exists(m_cache.ThumbnailPath(QFileInfo(Q(inCache)), ThumbnailCache::kNormal)));
}

}  // namespace
