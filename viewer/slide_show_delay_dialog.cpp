/*
 * Lets the user set the slideshow delay, from 0 to 100. The constructor builds the dialog from its
 * template and loads the stored delay into the up-down control; OK reads the edit field back, and
 * only a valid number is stored and closes the dialog.
 */
#include "slide_show_delay_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "data_exchange.h"
#include "dialog_builder.h"
#include "resource_ids.h"
#include "settings_table.h"
#include "up_down_control.h"

namespace ids = res::delay_dlg;

CSlideShowDelayDialog::CSlideShowDelayDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
  res::BuildDialog(*this, res::dialog::kSlideShowDelay);
  m_pDelay = res::FindControlAs<QLineEdit>(*this, ids::kDelay);
  m_pDelay->setText(QString::number(m_nDelay));
  auto* spin = dynamic_cast<res::UpDownControl*>(res::FindControl(*this, ids::kDelaySpin));
  spin->SetRange(0, 100);
  // The up-down takes a 16-bit position, then keeps it within its range.
  const int stored = settings::Read(m_store, settings::kSlideShowDelay);
  // A stored 65541 becomes 5, and 65535 becomes -1, which the range then raises to 0.
  spin->SetPos(static_cast<int16_t>(stored & 0xFFFF));
  connect(res::FindControlAs<QPushButton>(*this, res::kIdOk), &QPushButton::clicked, this,
          &CSlideShowDelayDialog::accept);
  connect(res::FindControlAs<QPushButton>(*this, res::kIdCancel), &QPushButton::clicked, this,
          &QDialog::reject);
}

void CSlideShowDelayDialog::accept() {
  int32_t delay = m_nDelay;
  // A rejected entry leaves the dialog open, with m_nDelay and the stored setting unchanged.
  if (!ui::ReadIntInRange(m_pDelay, 0, 100, &delay)) return;
  m_nDelay = delay;
  settings::Write(m_store, settings::kSlideShowDelay, m_nDelay);
  QDialog::accept();
}
