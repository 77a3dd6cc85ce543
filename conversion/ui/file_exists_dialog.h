#pragma once

#include <QDialog>
#include <QString>

#include "conversion_worker.h"
#include "option_enums.h"

// The question of a run when an output file exists: "覆盖" (overwrite),
// "自动重命名" (rename automatically) or "取消" (end the run), with
// "为该任务保存该设置" to keep the answer for the rest of the run.
class CFileExistsDialog : public QDialog {
 public:
  explicit CFileExistsDialog(QWidget* parent = nullptr);

  // The message; its "\r\n" line ends are shown as lines.
  void SetMessage(const QString& message);

  // After the dialog has closed: Cancel unless a button chose.
  FileExistsAnswer Answer() const;

 private:
  void Choose(OverwritePolicy choice);

  bool m_bRemember = false;
  OverwritePolicy m_nChoice = OverwritePolicy::Overwrite;  // or AutoRename
};
