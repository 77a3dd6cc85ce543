/*
 * Finds and stores PNG thumbnails in a per-user cache laid out as the freedesktop.org thumbnail
 * standard describes. A source's absolute path becomes a file URI, the MD5 of that URI names the
 * PNG, and the flavour picks the folder. Store embeds the URI, modification time and size as texts
 * in the picture, and Find accepts a picture only if they still match the source, so both must
 * build them in the same way. With an empty root, nothing is found or stored.
 */
#include "thumbnail_cache.h"

#include <array>
#include <system_error>

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include "paths.h"

namespace {

// Must run from the smallest edge to the largest: FlavourFor takes the first that is big enough
// and falls back on the last, and Find tries them in this order.
constexpr std::array kFlavours = {ThumbnailCache::kNormal, ThumbnailCache::kLarge,
                                  ThumbnailCache::kXLarge, ThumbnailCache::kXXLarge};

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");
const QString kSizeKey = QStringLiteral("Thumb::Size");
const QString kWidthKey = QStringLiteral("Thumb::Image::Width");
const QString kHeightKey = QStringLiteral("Thumb::Image::Height");

// The bytes a path keeps unescaped in a file URI: letters, digits and
// "!$&'()*+,-./:=@_~" (what GLib's file URIs keep, which file managers use
// to name thumbnails).
bool KeptInUri(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static constexpr char kKept[] = "!$&'()*+,-./:=@_~";
  for (const char k : kKept)
    if (k != '\0' && c == static_cast<unsigned char>(k)) return true;
  return false;
}

// Whole seconds only, so two changes within one second give the same text; the size text can still
// tell them apart.
QString MTimeText(const QFileInfo& source) {
  return QString::number(source.lastModified().toSecsSinceEpoch());
}

// A thumbnail file much larger than its pictures can be is no thumbnail.
qint64 MaxThumbnailBytes(int edge) { return 4LL * edge * edge + (64 << 10); }

// The added slash keeps a sibling such as /a/thumbnails2 from counting as inside /a/thumbnails.
bool IsInside(const QString& folder, const QString& path) {
  return path.startsWith(folder + QLatin1Char('/')) || path == folder;
}

}  // namespace

QString ThumbnailCache::UserCacheHome() {
  QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
  // Relative paths in the variable are invalid and ignored.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.cache");
}

// An empty or relative path leaves the root empty, which turns the cache off.
ThumbnailCache::ThumbnailCache(const QString& cacheHome) {
  if (cacheHome.isEmpty() || !QDir::isAbsolutePath(cacheHome)) return;
  m_strHome = QDir::cleanPath(cacheHome);
  m_strRoot = m_strHome + QStringLiteral("/thumbnails");
}

ThumbnailCache::Flavour ThumbnailCache::FlavourFor(int longestEdge) {
  for (const Flavour& flavour : kFlavours)
    if (flavour.edge >= longestEdge) return flavour;
  return kFlavours.back();
}

QByteArray ThumbnailCache::FileUri(const QString& absolutePath) {
  QByteArray uri = "file://";
  const QByteArray path = QDir::fromNativeSeparators(absolutePath).toUtf8();
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (KeptInUri(c)) {
      uri += byte;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

QString ThumbnailCache::ThumbnailName(const QString& absolutePath) {
  return QString::fromLatin1(
             QCryptographicHash::hash(FileUri(absolutePath), QCryptographicHash::Md5).toHex()) +
         QStringLiteral(".png");
}

QString ThumbnailCache::SizeFolder(Flavour flavour) const {
  return m_strRoot + QLatin1Char('/') + QLatin1String(flavour.folder);
}

QString ThumbnailCache::ThumbnailPath(const QFileInfo& source, Flavour flavour) const {
  if (m_strRoot.isEmpty()) return QString();
  return SizeFolder(flavour) + QLatin1Char('/') + ThumbnailName(source.absoluteFilePath());
}

// Goes on to larger flavours when the wanted one has no valid picture, so the result may exceed
// the edge asked for.
QImage ThumbnailCache::Find(const QFileInfo& source, Flavour flavour) const {
  if (m_strRoot.isEmpty()) return QImage();
  for (const Flavour& each : kFlavours) {
    if (each.edge < flavour.edge) continue;
    QImage picture = Read(ThumbnailPath(source, each), source, each.edge);
    if (!picture.isNull()) return picture;
  }
  return QImage();
}

// The cheap checks come before decoding: first the file's size, at most 327680 bytes for an edge
// of 256, then the format and dimensions the reader reports. A null image stands for every kind of
// failure.
QImage ThumbnailCache::Read(const QString& thumbnailPath, const QFileInfo& source, int edge) const {
  const QFileInfo file(thumbnailPath);
  if (!file.isFile() || file.size() > MaxThumbnailBytes(edge)) return QImage();
  QImageReader reader(thumbnailPath, "png");
  // Judges the format by the file's content, so the check below turns away another format stored
  // under a .png name.
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (reader.format() != "png" || size.isEmpty() || size.width() > edge || size.height() > edge)
    return QImage();
  QImage picture;
  if (!reader.read(&picture)) return QImage();
  if (picture.text(kUriKey).toLatin1() != FileUri(source.absoluteFilePath()) ||
      picture.text(kMTimeKey) != MTimeText(source))
    return QImage();
  // The size text is optional: a thumbnail without it is accepted, but one that has it must match.
  const QString bytes = picture.text(kSizeKey);
  if (!bytes.isEmpty() && bytes != QString::number(source.size())) return QImage();
  return picture;
}

// Compares the paths both as written and with links resolved, so a source reached through a link
// into the cache is recognised too. Canonical paths are empty for files that don't exist, hence
// the checks.
bool ThumbnailCache::InsideCache(const QFileInfo& source) const {
  const QString root = QFileInfo(m_strRoot).canonicalFilePath();
  const QString path = source.canonicalFilePath();
  return IsInside(QDir::cleanPath(m_strRoot), QDir::cleanPath(source.absoluteFilePath())) ||
         (!root.isEmpty() && !path.isEmpty() && IsInside(root, path));
}

bool ThumbnailCache::Store(const QFileInfo& source, const QImage& picture, Flavour flavour,
                           QSize originalSize) const {
  if (m_strRoot.isEmpty() || picture.isNull() || picture.width() > flavour.edge ||
      picture.height() > flavour.edge || InsideCache(source))
    return false;
  const QString folder = SizeFolder(flavour);
  // The folders are the user's alone, as the standard asks.
  for (const QString& each : {m_strHome, m_strRoot, folder}) {
    if (QFileInfo(each).isDir()) continue;
    // mkdir makes one level only, so the loop goes from the outermost folder inwards, and the
    // parent of the cache home must already exist. Folders found in place keep their permissions.
    if (!QDir().mkdir(each)) return false;
    QFile::setPermissions(each, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Through a link the folder may lead anywhere; the cache writes only
  // inside the cache folder.
  const QString home = QFileInfo(m_strHome).canonicalFilePath();
  // Both sides are resolved, so a cache home that is itself a link still passes.
  if (home.isEmpty() || !IsInside(home, QFileInfo(folder).canonicalFilePath())) return false;

  QImage stored = picture;
  stored.setText(kUriKey, QString::fromLatin1(FileUri(source.absoluteFilePath())));
  stored.setText(kMTimeKey, MTimeText(source));
  stored.setText(kSizeKey, QString::number(source.size()));
  if (originalSize.isValid()) {
    stored.setText(kWidthKey, QString::number(originalSize.width()));
    stored.setText(kHeightKey, QString::number(originalSize.height()));
  }
  stored.setText(QStringLiteral("Software"), QStringLiteral("Quorvane"));

  // Made new and owner-only; the rename replaces whatever has the name,
  // a link included, and never writes through it.
  QTemporaryFile temporary(folder + QStringLiteral("/quorvane-XXXXXX.png"));
  if (!temporary.open()) return false;
  QImageWriter writer(&temporary, "png");
  // Quality 80 is zlib's fastest level: small pictures of photographs hardly
  // compress better at slower levels, and take twice as long.
  writer.setQuality(80);
  // Flushing here brings out a late write error, such as a full disk, before the file takes the
  // final name.
  if (!writer.write(stored) || !temporary.flush()) return false;
  temporary.close();
  std::error_code error;
  // The temporary file is in the target folder, so the rename stays within one file system and
  // readers never see a half-written thumbnail.
  std::filesystem::rename(paths::Native(temporary.fileName().toStdString()),
                          paths::Native(ThumbnailPath(source, flavour).toStdString()), error);
  if (error) return false;
  // Comes only after the rename has succeeded: on the earlier failure returns, the destructor
  // still deletes the temporary file.
  temporary.setAutoRemove(false);
  return true;
}
