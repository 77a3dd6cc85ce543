/*
 * Collects folder changes from two sources, system notifications and a polling timer that compares
 * subfolder names, into one pending set. Note fills the set and starts the settle timer, whose
 * timeout empties it and emits foldersChanged.
 */
#include "folder_watch.h"

#include <QDir>

namespace {

constexpr int kSettleMs = 150;
constexpr int kPollMs = 1000;

}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
  m_settle.setSingleShot(true);
  m_settle.setInterval(kSettleMs);
  m_poll.setInterval(kPollMs);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Note);
  connect(&m_settle, &QTimer::timeout, this, [this] {
    const QStringList folders(m_pending.begin(), m_pending.end());
    // Cleared before the signal, so a change noted while receivers run goes into the next batch.
    m_pending.clear();
    emit foldersChanged(folders);
  });
  connect(&m_poll, &QTimer::timeout, this, &FolderWatch::Poll);
}

void FolderWatch::Watch(const QString& folder) {
  if (IsWatched(folder) || folder.isEmpty()) return;
  if (m_watcher.addPath(folder)) return;
  // The listing taken now is the baseline; the first poll reports only differences from it.
  m_polled.insert(folder, Listing(folder));
  m_poll.start();
}

void FolderWatch::Unwatch(const QString& folder) {
  m_watcher.removePath(folder);
  m_polled.remove(folder);
  m_pending.remove(folder);
  if (m_polled.isEmpty()) m_poll.stop();
}

bool FolderWatch::IsWatched(const QString& folder) const {
  return m_polled.contains(folder) || m_watcher.directories().contains(folder);
}

void FolderWatch::Note(const QString& folder) {
  m_pending.insert(folder);
  // A running timer is not restarted, so steady changes cannot keep postponing the report.
  if (!m_settle.isActive()) m_settle.start();
}

void FolderWatch::Poll() {
  for (auto it = m_polled.begin(); it != m_polled.end(); ++it) {
    QStringList now = Listing(it.key());
    if (now == it.value()) continue;
    it.value() = std::move(now);
    Note(it.key());
  }
}

QStringList FolderWatch::Listing(const QString& folder) {
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
