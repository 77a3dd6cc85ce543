#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

// Tells when the contents of watched folders change: through the system's
// file notifications where it has them, by looking at a folder once a
// second where it does not (a watch refused, say, when the system's limit
// is reached). A burst of changes is told once, a fraction of a second after
// it began. UI thread only.
class FolderWatch : public QObject {
  Q_OBJECT

 public:
  explicit FolderWatch(QObject* parent = nullptr);

  void Watch(const QString& folder);
  void Unwatch(const QString& folder);
  bool IsWatched(const QString& folder) const;

 signals:
  // Each folder whose entries may have changed since it was last told.
  void foldersChanged(const QStringList& folders);

 private:
  void Note(const QString& folder);
  void Poll();
  static QStringList Listing(const QString& folder);

  QFileSystemWatcher m_watcher;
  QHash<QString, QStringList> m_polled;  // folders without notifications, with their entries
  QSet<QString> m_pending;               // changes not told yet
  QTimer m_settle;                       // tells the pending changes
  QTimer m_poll;
};
