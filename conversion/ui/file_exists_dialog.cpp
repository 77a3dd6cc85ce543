/*
 * Asks what to do about an existing output file and holds the reply until the caller fetches it.
 * The two choosing buttons store their policy and the tick through Choose and accept the dialog;
 * every other ending leaves it rejected, and Answer then gives the default reply.
 */
#include "file_exists_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "dialog_builder.h"
#include "resource_ids.h"

namespace ids = res::file_exists_dlg;

CFileExistsDialog::CFileExistsDialog(QWidget* parent) : QDialog(parent) {
  res::BuildDialog(*this, res::dialog::kFileExists);
  if (auto* icon = res::FindControlAs<QLabel>(*this, ids::kIcon)) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size));
    // The label takes the size of the pixmap, which depends on the style.
    icon->resize(icon->sizeHint());
  }
  connect(res::FindControlAs<QPushButton>(*this, ids::kOverwrite), &QPushButton::clicked, this,
          [this] { Choose(OverwritePolicy::Overwrite); });
  connect(res::FindControlAs<QPushButton>(*this, ids::kAutoRename), &QPushButton::clicked, this,
          [this] { Choose(OverwritePolicy::AutoRename); });
  connect(res::FindControlAs<QPushButton>(*this, res::kIdCancel), &QPushButton::clicked, this,
          &QDialog::reject);
}

void CFileExistsDialog::SetMessage(const QString& message) {
  QString shown = message;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  res::FindControlAs<QLabel>(*this, ids::kMessage)->setText(shown);
}

void CFileExistsDialog::Choose(OverwritePolicy choice) {
  m_nChoice = choice;
  m_bRemember = res::FindControlAs<QCheckBox>(*this, ids::kRemember)->isChecked();
  // Has to come last: accepting emits finished, and a handler of that signal may call Answer
  // straight away.
  accept();
}

FileExistsAnswer CFileExistsDialog::Answer() const {
  // A tick to remember counts only together with a choice, so it is ignored here.
  if (result() != QDialog::Accepted) return {};
  return {m_nChoice, m_bRemember};
}
