#include "folder_dialog.h"

#include <utility>

#include <QDir>
#include <QFileDialog>

namespace {

CFolderDialog::Picker& CurrentPicker() {
  static CFolderDialog::Picker picker;
  return picker;
}

// The toolkit's folder picker. Every folder it returns has a file-system
// path; without the new dialog style no folder can be made from it.
QString PickWithFileDialog(QWidget* parent, const QString& title, const QString& startFolder,
                           unsigned flags) {
  QFileDialog::Options options = QFileDialog::ShowDirsOnly;
  if (!(flags & CFolderDialog::kNewDialogStyle)) options |= QFileDialog::ReadOnly;
  return QFileDialog::getExistingDirectory(parent, title, startFolder, options);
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
