#include "folder_dialog.h"

#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

CFolderDialog::Picker& CurrentPicker() {
  static CFolderDialog::Picker picker;
  return picker;
}

// The toolkit's folder picker. Every folder it returns has a file-system
// path; without the new dialog style no folder can be made from it. It
// opens in the start folder when that exists (else at home) with nothing
// typed in its name field: a start folder that is no folder would be taken
// as a name to type, in the working folder.
QString PickWithFileDialog(QWidget* parent, const QString& title, const QString& startFolder,
                           unsigned flags) {
  QFileDialog dialog(parent, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::ReadOnly, !(flags & CFolderDialog::kNewDialogStyle));
  dialog.setDirectory(QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

}  // namespace

CFolderDialog::CFolderDialog(const QString& title, const QString& startFolder, QWidget* parent,
                             unsigned flags)
    : m_strTitle(title), m_strStartFolder(startFolder), m_pParent(parent), m_nFlags(flags) {}

int CFolderDialog::DoModal() {
  const Picker& picker = CurrentPicker();
  const QString chosen =
      picker ? picker(m_pParent, m_strTitle, m_strStartFolder, m_nFlags)
             : PickWithFileDialog(m_pParent, m_strTitle, m_strStartFolder, m_nFlags);
  if (chosen.isEmpty()) return kCancelled;
  m_strFolderPath = QDir::toNativeSeparators(chosen);
  return IDOK;
}

CFolderDialog::Picker CFolderDialog::SetPicker(Picker picker) {
  return std::exchange(CurrentPicker(), std::move(picker));
}
