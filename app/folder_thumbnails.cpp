#include "folder_thumbnails.h"

#include <cmath>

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
  QImage cell = bitmap.copy(0, 0, static_cast<int>(std::lround(kThumbCellWidth * scale)),
                            static_cast<int>(std::lround(kThumbCellHeight * scale)));
  cell.setDevicePixelRatio(scale);
  return QIcon(QPixmap::fromImage(cell));
}

}  // namespace

FolderThumbnails::FolderThumbnails(CThumbnailListCtrl& view, const ThumbnailCache& cache)
    : m_view(view), m_cache(cache) {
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
    m_placeholderScale = m_view.devicePixelRatioF();
    m_placeholder = Placeholder(m_placeholderScale);
  }
  m_view.setUpdatesEnabled(false);
  m_view.clear();
  for (const std::string& name : m_arrNames)
    new QListWidgetItem(m_placeholder, QString::fromStdString(name), &m_view);
  m_view.setUpdatesEnabled(true);
}

void FolderThumbnails::StartThumbnailLoader() {
  m_loader.Start(m_strCurDir, m_arrNames, {m_view.devicePixelRatioF(), &m_cache});
}

void FolderThumbnails::StopThumbnailLoader() { m_loader.Stop(); }

void FolderThumbnails::ShowThumbnails(const std::vector<LoadedThumbnail>& batch) {
  for (const LoadedThumbnail& loaded : batch) {
    QListWidgetItem* item = m_view.item(loaded.index);
    if (!item || static_cast<size_t>(loaded.index) >= m_arrNames.size()) continue;
    const Thumbnail& t = loaded.thumbnail;
    item->setText(
        ThumbnailLabel(t.width, t.height, QString::fromStdString(m_arrNames[loaded.index])));
    if (!t.cell.isNull()) item->setIcon(QIcon(QPixmap::fromImage(t.cell)));
  }
}
