/*
 * Keeps a folder's sorted file names, the items of the view and a background loader in step.
 * ScanFolder stops the loader, replaces the names, fills the view with placeholders and starts a
 * new run. Finished thumbnails come back through ShowThumbnails, which goes from the run's index
 * to a name and from the name to a row, as names may have come or gone since the run began.
 */
#include "folder_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPixmap>

#include "folder_image_names.h"
#include "paths.h"
#include "pictures.h"
#include "resource_ids.h"
#include "thumbnail_list_ctrl.h"
#include "wait_cursor.h"

namespace {

// "%ldx%ld\n%s": the image's size and name.
QString ThumbnailLabel(uint32_t width, uint32_t height, const QString& name) {
  return QStringLiteral("%1x%2\n%3").arg(width).arg(height).arg(name);
}

// The placeholder bitmap is a little larger than a cell; the cell takes its
// top left part.
QIcon Placeholder(double scale) {
  const QImage bitmap = res::LoadBitmap(res::picture::kLoadingPlaceholder, scale);
  // The copy is measured in device pixels, so its size grows with the scale; setting the ratio
  // afterwards makes it draw at the cell's logical size.
  QImage cell = bitmap.copy(0, 0, static_cast<int>(std::lround(kThumbCellWidth * scale)),
                            static_cast<int>(std::lround(kThumbCellHeight * scale)));
  cell.setDevicePixelRatio(scale);
  return QIcon(QPixmap::fromImage(cell));
}

}  // namespace

FolderThumbnails::FolderThumbnails(CThumbnailListCtrl& view, const ThumbnailCache& cache)
    : m_view(view), m_cache(cache) {
  // The loader is also the connection's context object. It is the last member and so is destroyed
  // first, which ends the connection while the members used by the lambda still exist.
  QObject::connect(&m_loader, &ThumbnailLoader::thumbnailsReady, &m_loader,
                   [this](const std::vector<LoadedThumbnail>& batch) { ShowThumbnails(batch); });
}

void FolderThumbnails::ScanFolder(const QString& path) {
  StopThumbnailLoader();
  m_strCurDir = paths::StripTrailingSeparators(path.toStdString());
  m_arrNames.clear();
  if (!m_strCurDir.empty()) m_arrNames = FolderImageNames(m_strCurDir);
  FillThumbnailView();
  StartThumbnailLoader();
}

void FolderThumbnails::FillThumbnailView() {
  const ui::WaitCursor wait;
  // Drawn for the screen the view is on now.
  if (m_view.devicePixelRatioF() != m_placeholderScale) {
    // The scale starts at 0, which no screen has, so the first fill draws the placeholder; later
    // fills draw it again only when the ratio has changed.
    m_placeholderScale = m_view.devicePixelRatioF();
    m_placeholder = Placeholder(m_placeholderScale);
  }
  m_view.setUpdatesEnabled(false);
  m_view.clear();
  for (const std::string& name : m_arrNames)
    new QListWidgetItem(m_placeholder, QString::fromStdString(name), &m_view);
  m_view.setUpdatesEnabled(true);
}

void FolderThumbnails::StartThumbnailLoader() { StartLoaderOver(m_arrNames); }

void FolderThumbnails::StartLoaderOver(std::vector<std::string> names) {
  // Copied before the move below empties names. This list must match the run, because results
  // carry an index into it and not a row.
  m_loaderNames = names;
  m_loader.Start(m_strCurDir, std::move(names), {m_view.devicePixelRatioF(), &m_cache});
}

void FolderThumbnails::StopThumbnailLoader() { m_loader.Stop(); }

void FolderThumbnails::ShowThumbnails(const std::vector<LoadedThumbnail>& batch) {
  for (const LoadedThumbnail& loaded : batch) {
    if (loaded.index < 0 || static_cast<size_t>(loaded.index) >= m_loaderNames.size()) continue;
    const std::string& name = m_loaderNames[static_cast<size_t>(loaded.index)];
    // If a run covers "a", "b" and "c" and "b" has been removed since, index 2 gives "c", which is
    // now found at row 1.
    const auto at = Find(name);
    if (at == m_arrNames.end() || *at != name) continue;  // gone meanwhile
    QListWidgetItem* item = m_view.item(static_cast<int>(at - m_arrNames.begin()));
    if (!item) continue;
    const Thumbnail& t = loaded.thumbnail;
    item->setText(ThumbnailLabel(t.width, t.height, QString::fromStdString(name)));
    // Without a cell picture the placeholder stays, though the label still changes.
    if (!t.cell.isNull()) item->setIcon(QIcon(QPixmap::fromImage(t.cell)));
  }
}

std::vector<std::string>::const_iterator FolderThumbnails::Find(const std::string& name) const {
  return std::lower_bound(m_arrNames.begin(), m_arrNames.end(), name);
}

bool FolderThumbnails::RemoveImage(const std::string& name) {
  const auto at = Find(name);
  if (at == m_arrNames.end() || *at != name) return false;
  const int row = static_cast<int>(at - m_arrNames.begin());
  // takeItem() gives up ownership of the item, so it is deleted here. The row was worked out
  // before erase() makes the iterator invalid.
  delete m_view.takeItem(row);
  m_arrNames.erase(at);
  return true;
}

bool FolderThumbnails::InsertImage(const std::string& name) {
  const auto at = Find(name);
  if (at != m_arrNames.end() && *at == name) return false;
  const int row = static_cast<int>(at - m_arrNames.begin());
  m_arrNames.insert(at, name);
  m_view.insertItem(row, new QListWidgetItem(m_placeholder, QString::fromStdString(name)));
  // The thumbnails not made yet (their items still show the bare name),
  // the new one among them, are made by a new run.
  std::vector<std::string> pending;
  // The line break in a label marks a finished item. With "a" and "c" finished and "b" new, the
  // new run holds just "b", so its index 0 means "b" although that is row 1.
  for (int i = 0; i < m_view.count(); ++i)
    if (!m_view.item(i)->text().contains(u'\n'))
      pending.push_back(m_arrNames[static_cast<size_t>(i)]);
  StartLoaderOver(std::move(pending));
  return true;
}
