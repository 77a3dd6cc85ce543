#pragma once

#include <functional>
#include <utility>

#include <QString>

class QWidget;

// The folder picker behind a modal dialog's protocol: construct it with a
// title, a start folder and the flags, run DoModal, and after IDOK read the
// chosen folder from GetFolderPath.
class CFolderDialog {
 public:
  static constexpr int IDOK = 1;
  static constexpr int kCancelled = -1;

  // Flags, with the shell's values.
  static constexpr unsigned kReturnOnlyFileSystemFolders = 0x0001;
  static constexpr unsigned kNewDialogStyle = 0x0040;  // the picker may make new folders

  // Asks for a folder; an empty result means the user cancelled. The start
  // folder is preselected when it is not empty.
  using Picker = std::function<QString(QWidget* parent, const QString& title,
                                       const QString& startFolder, unsigned flags)>;

  CFolderDialog(const QString& title, const QString& startFolder, QWidget* parent, unsigned flags);

  // IDOK when a folder was chosen, kCancelled when the user cancelled.
  int DoModal();
  // The chosen folder after IDOK, else empty.
  const QString& GetFolderPath() const { return m_strFolderPath; }

  // Replaces the picker of every folder dialog (tests); an empty picker
  // restores the system's. Returns the previous one. UI thread only.
  static Picker SetPicker(Picker picker);

 private:
  QString m_strTitle;
  QString m_strStartFolder;
  QWidget* m_pParent;
  unsigned m_nFlags;
  QString m_strFolderPath;
};

// Installs a picker for the life of the object (tests).
class ScopedFolderPicker {
 public:
  explicit ScopedFolderPicker(CFolderDialog::Picker picker)
      : m_previous(CFolderDialog::SetPicker(std::move(picker))) {}
  ~ScopedFolderPicker() { CFolderDialog::SetPicker(std::move(m_previous)); }
  ScopedFolderPicker(const ScopedFolderPicker&) = delete;
  ScopedFolderPicker& operator=(const ScopedFolderPicker&) = delete;

 private:
  CFolderDialog::Picker m_previous;
};
