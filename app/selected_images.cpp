/*
 * Collects files from the thumbnail view into a list whose rows are the only record of what is
 * chosen: duplicate checks, removal and the final result read the paths back from the path column.
 * The calls for a single file set up a selection and then run the same add or remove as for a
 * selection made by hand. Adding and removing end by refreshing the count label from the number of
 * rows.
 */
#include "selected_images.h"

#include <algorithm>
#include <limits>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>

#include "folder_thumbnails.h"
#include "message_box.h"
#include "paths.h"
#include "report_cells.h"
#include "report_list_ctrl.h"
#include "shell_ui.h"
#include "thumbnail_list_ctrl.h"
#include "wait_cursor.h"

namespace {

// Clamped as a 64-bit value before the cast, so 3000000000 becomes 2147483647 instead of wrapping
// to a negative number.
int LeadingInt(QStringView text) {
  return static_cast<int>(std::clamp<int64_t>(report::LeadingNumber(text),
                                              std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// Stops the list repainting while many rows change.
class ListUpdatesOff {
 public:
  explicit ListUpdatesOff(QWidget& list) : m_list(list) { m_list.setUpdatesEnabled(false); }
  // Turns updates on whatever their state was before, so two of these must not be nested on one
  // list: the inner one would end the outer one's effect.
  ~ListUpdatesOff() { m_list.setUpdatesEnabled(true); }
  ListUpdatesOff(const ListUpdatesOff&) = delete;
  ListUpdatesOff& operator=(const ListUpdatesOff&) = delete;

 private:
  QWidget& m_list;
};

}  // namespace

void SetUpSelectedList(CReportListCtrl& list, const SettingsStore& store) {
  list.SetGridLines(true);  // rows are always selected whole
  // The columns have to exist before their stored widths can be restored.
  list.CreateColumns(QString::fromUtf8(kSelectedListColumns));
  list.RestoreColumnWidths(store);
}

// "800x600\nphoto.jpg" gives photo.jpg, 800 and 600. A first line without an x gives height 0.
ThumbLabelParts SplitThumbLabel(const QString& label) {
  const qsizetype lineBreak = label.indexOf(u'\n');
  if (lineBreak < 0) return {label, 0, 0};
  const QStringView size = QStringView(label).left(lineBreak);
  const qsizetype x = size.indexOf(u'x');
  return {label.mid(lineBreak + 1), LeadingInt(size), x < 0 ? 0 : LeadingInt(size.mid(x + 1))};
}

SelectedImages::SelectedImages(const FolderThumbnails& folder, CThumbnailListCtrl& thumbnails,
                               CReportListCtrl& list, QLabel& countLabel)
    : m_folder(folder), m_thumbnails(thumbnails), m_list(list), m_countLabel(countLabel) {}

// The thumbnails to take are gathered first, so that an empty choice can return before any row or
// cursor changes. Each path is the current folder joined with the name from the label, so the view
// must be showing that folder.
void SelectedImages::AddThumbnails(AddScope scope) {
  std::vector<int> taken;
  for (int i = 0; i < m_thumbnails.count(); ++i)
    if (scope == AddScope::AllThumbnails || m_thumbnails.item(i)->isSelected()) taken.push_back(i);
  if (taken.empty()) {
    if (scope == AddScope::SelectedThumbnails)
      ui::ShowMessage(m_list.window(),
                      QStringLiteral("请先在上方点击你想要选择的图像，然后请点击“添加”按钮!"));
    return;
  }

  // Only the rows listed before this call count as duplicates.
  QSet<QString> listed;
  for (int row = 0; row < m_list.GetRowCount(); ++row)
    listed.insert(m_list.GetRawText(row, kColPath).toCaseFolded());

  const ui::WaitCursor wait;
  {
    // The inner block ends this guard before ShowCount runs, so the list repaints again by then.
    const ListUpdatesOff updatesOff(m_list);
    const std::string folder = m_folder.CurrentFolder();
    for (const int i : taken) {
      const ThumbLabelParts label = SplitThumbLabel(m_thumbnails.item(i)->text());
      const QString path = QString::fromStdString(paths::Join(folder, label.name.toStdString()));
      if (listed.contains(path.toCaseFolded())) continue;
      AppendFileRow(label, path);
    }
  }
  ShowCount();
}

// A file that can't be opened is reported but still gets its row, with size 0. The cells must be
// in the order of SelectedListColumn, because the other methods find the path by kColPath.
void SelectedImages::AppendFileRow(const ThumbLabelParts& label, const QString& path) {
  const QFileInfo info(path);
  const QDateTime modified = info.lastModified();
  const QString date =
      modified.isValid() ? modified.toString(QStringLiteral("MM/dd/yyyy")) : QStringLiteral("未知");

  qint64 size = 0;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly))
    size = file.size();
  else
    ui::ShowMessage(m_list.window(), QStringLiteral("无法打开文件“%1”。").arg(path));

  m_list.AppendRow({label.name, QString::number(size), ui::FileTypeName(path), date,
                    QStringLiteral("%1x%2").arg(label.width).arg(label.height), path});
}

// Works by path, not by row number, because each removal moves the later rows up: with rows 1 and
// 2 selected, removing row 1 turns the old row 2 into row 1.
void SelectedImages::RemoveSelectedRows() {
  const QList<int> selected = m_list.GetSelectedRows();
  if (selected.isEmpty()) {
    ui::ShowMessage(m_list.window(),
                    QStringLiteral("请先在下方点击你想要移除的图像，然后请点击“移除”按钮!"));
    return;
  }
  QStringList doomed;
  for (const int row : selected) doomed.append(m_list.GetRawText(row, kColPath));

  const ui::WaitCursor wait;
  {
    const ListUpdatesOff updatesOff(m_list);
    for (const QString& path : doomed) {
      for (int row = 0; row < m_list.GetRowCount(); ++row) {
        if (m_list.GetRawText(row, kColPath).compare(path, Qt::CaseInsensitive) == 0) {
          m_list.RemoveRow(row);
          // One row goes for each selected row, and the search for the next path starts again from
          // the top, as the row numbers have changed.
          break;
        }
      }
    }
  }
  ShowCount();
}

void SelectedImages::RemoveAllRows() {
  m_list.RemoveAllRows();
  ShowCount();
}

// Relies on item i of the view being the thumbnail of name i. Unlike the search in the list, this
// comparison is case-sensitive, so the path must be spelt just as paths::Join builds it.
void SelectedImages::AddThumbnailOf(const std::string& path) {
  const std::vector<std::string>& names = m_folder.Names();
  for (size_t i = 0; i < names.size(); ++i) {
    QListWidgetItem* item = m_thumbnails.item(static_cast<int>(i));
    if (!item || paths::Join(m_folder.CurrentFolder(), names[i]) != path) continue;
    // Without this, thumbnails selected earlier would be added along with this one.
    m_thumbnails.clearSelection();
    item->setSelected(true);
    AddThumbnails(AddScope::SelectedThumbnails);
    return;
  }
}

void SelectedImages::RemoveRowOf(const std::string& path) {
  const QString wanted = QString::fromStdString(path);
  for (int row = 0; row < m_list.GetRowCount(); ++row) {
    if (m_list.GetRawText(row, kColPath).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    // RemoveSelectedRows acts on the whole selection, so other rows must be deselected first.
    m_list.clearSelection();
    m_list.topLevelItem(row)->setSelected(true);
    RemoveSelectedRows();
    return;
  }
}

int SelectedImages::ShowFolderInViewer(std::vector<std::string>& viewPaths) const {
  const std::vector<std::string>& names = m_folder.Names();
  if (names.empty()) return -1;
  viewPaths.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    viewPaths[i] = paths::Join(m_folder.CurrentFolder(), names[i]);
  // A negative mark becomes 0, the first image.
  return std::max(m_thumbnails.GetSelectionMark(), 0);
}

std::vector<std::string> SelectedImages::SelectedPaths() const {
  std::vector<std::string> selected;
  for (int row = 0; row < m_list.GetRowCount(); ++row)
    selected.push_back(m_list.GetRawText(row, kColPath).toStdString());
  return selected;
}

void SelectedImages::ShowCount() {
  m_countLabel.setText(QStringLiteral("选定的图像: %1").arg(m_list.GetRowCount()));
}
