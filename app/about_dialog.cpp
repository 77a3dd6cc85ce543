/*
 * Shows the product's name, version and home page link in a modal dialog built from a template.
 * RunAboutBox keeps the dialog on its stack, so it is gone again once exec() has returned.
 */
#include "about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "dialog_builder.h"
#include "link_label.h"
#include "resource_ids.h"
#include "string_table.h"

namespace ids = res::about_dlg;

QString ProductTitle() {
  return res::LoadString(res::str::kProductName) + QLatin1Char(' ') +
         res::LoadString(res::str::kVersion);
}

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
  res::BuildDialog(*this, res::dialog::kAbout,
                   [this](const res::ControlTemplate& control, QWidget* dialog) -> QWidget* {
                     // Null leaves the other controls to the builder, which makes the label and
                     // the button looked up below.
                     if (control.id != ids::kHomePageLink) return nullptr;
                     return m_pLink = new CLinkLabel(dialog);
                   });
  m_pLink->PreSubclassWindow();
  m_pLink->SetAddress(QString::fromUtf8(res::kHomePageAddress));
  res::FindControlAs<QLabel>(*this, ids::kVersionLabel)->setText(ProductTitle());
  connect(res::FindControlAs<QPushButton>(*this, res::kIdOk), &QPushButton::clicked, this,
          &QDialog::accept);
}

void RunAboutBox(QWidget* parent) {
  CAboutDialog dialog(parent);
  dialog.exec();
}
