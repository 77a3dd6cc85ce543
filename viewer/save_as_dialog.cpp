/*
 * Asks for the target of a copy or move in a file dialog that offers a single filter. The filter
 * is looked up in a fixed table by the source file's extension, turned into the toolkit's text
 * form and set on the dialog before it runs.
 */
#include "save_as_dialog.h"

#include <QFileDialog>

#include "paths.h"

namespace {

struct FilterRow {
  const char* extension;
  SaveAsFilter filter;
};

// Compared in this order, exactly, with the lower-cased extension.
constexpr FilterRow kFilters[] = {
    {"jpg", {"JPG 文件 (*.jpg) ", "*.jpg"}},     {"bmp", {"BMP 文件 (*.bmp) ", "*.bmp"}},
    {"gif", {"GIF 文件 (*.gif) ", "*.gif"}},     {"png", {"PNG 文件 (*.png) ", "*.png"}},
    {"pcx", {"PCX 文件 (*.pcx) ", "*.pcx"}},     {"tif", {"TIF 文件 (*.tif) ", "*.tif"}},
    {"tiff", {"TIFF 文件 (*.tiff) ", "*.tiff"}}, {"webp", {"WEBP 文件 (*.webp) ", "*.webp"}},
    {"avif", {"AVIF 文件 (*.avif) ", "*.avif"}}, {"heic", {"HEIC 文件 (*.heic) ", "*.heic"}},
    {"heif", {"HEIF 文件 (*.heif) ", "*.heif"}}, {"jxl", {"JXL 文件 (*.jxl) ", "*.jxl"}},
};
constexpr SaveAsFilter kAllFiles = {"所有文件 (*.*) ", "*.*"};

}  // namespace

SaveAsFilter SaveAsFilterFor(const std::string& path) {
  const QString extension = QString::fromStdString(paths::Extension(path)).toLower();
  // "JPG" is lowered and finds the jpg row; "jpeg" has no row of its own and gets the filter for
  // all files.
  for (const FilterRow& row : kFilters)
    if (extension == QLatin1String(row.extension)) return row.filter;
  return kAllFiles;
}

// For jpg the text ends in "(*.jpg) (*.jpg)": the first pair belongs to the description, the
// second is the one the toolkit reads and hides.
QString NameFilterText(const SaveAsFilter& filter) {
  // The toolkit finds the patterns in the last parentheses of the text.
  return QString::fromUtf8(filter.description) + QLatin1Char('(') +
         QString::fromUtf8(filter.pattern) + QLatin1Char(')');
}

std::optional<std::string> ChooseSaveAsTarget(QWidget* parent, const std::string& path) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The list shows the description alone, as the platform's dialog does.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(NameFilterText(SaveAsFilterFor(path)));
  // The full path sets both the folder and the name.
  dialog.selectFile(QString::fromStdString(path));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst().toStdString();
}
