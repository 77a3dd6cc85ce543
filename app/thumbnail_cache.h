#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>

// The desktop's shared thumbnail cache, as file managers keep it (the
// freedesktop.org thumbnail managing standard): one PNG per source file in
// <cache home>/thumbnails/<size folder>, named after the MD5 of the file's
// URI, carrying Thumb::URI and Thumb::MTime. A thumbnail another program has
// made is used as ours, and ours serves them.
//
// The object is immutable after construction and holds no open files, so
// one may be used from many threads at once.
class ThumbnailCache {
 public:
  // The size folders, with the longest edge of their pictures.
  struct Flavour {
    const char* folder;
    int edge;
  };
  static constexpr Flavour kNormal{"normal", 128};
  static constexpr Flavour kLarge{"large", 256};
  static constexpr Flavour kXLarge{"x-large", 512};
  static constexpr Flavour kXXLarge{"xx-large", 1024};

  // The user's cache folder: $XDG_CACHE_HOME when it is an absolute path,
  // else ~/.cache.
  static QString UserCacheHome();

  // The cache under cacheHome; an empty text gives a cache that finds and
  // stores nothing.
  explicit ThumbnailCache(const QString& cacheHome = UserCacheHome());

  // The smallest size folder whose pictures have at least this longest edge
  // (the largest one for anything beyond).
  static Flavour FlavourFor(int longestEdge);

  // file:// URI of an absolute path, escaped as the desktop's file managers
  // escape it, so every program names a file's thumbnail alike.
  static QByteArray FileUri(const QString& absolutePath);
  // "<md5 of the URI in hex>.png"
  static QString ThumbnailName(const QString& absolutePath);

  // The picture stored for the file in the flavour's folder, else in a
  // larger one, when it was made from this very file as it is now: its URI
  // and modification time (and size, when the thumbnail tells it) match. A
  // damaged, foreign or outdated thumbnail counts as none: a null picture.
  QImage Find(const QFileInfo& source, Flavour flavour) const;

  // Stores the picture (at most the flavour's edge on its longer side) as the
  // file's thumbnail, replacing what was there, through a temporary file in
  // the size folder renamed into place. Nothing is stored for a file inside
  // the cache itself, nor when the size folder turns out to lie outside the
  // cache folder (a link elsewhere). False when nothing was stored.
  bool Store(const QFileInfo& source, const QImage& picture, Flavour flavour,
             QSize originalSize) const;

  // <cache home>/thumbnails/<folder>/<name>; empty for a cache without a home.
  QString ThumbnailPath(const QFileInfo& source, Flavour flavour) const;

 private:
  QImage Read(const QString& thumbnailPath, const QFileInfo& source, int edge) const;
  bool InsideCache(const QFileInfo& source) const;
  QString SizeFolder(Flavour flavour) const;

  QString m_strHome;  // the cache home, absolute and cleaned; empty: no cache
  QString m_strRoot;  // m_strHome/thumbnails
};
