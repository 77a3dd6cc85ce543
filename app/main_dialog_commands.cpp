// The main dialog's commands: Start, Preview, View results, the font button,
// the About box, the destination browse button and View images.
#include <QComboBox>

#include "about_dialog.h"
#include "build_job.h"
#include "destination_history.h"
#include "main_dialog.h"
#include "message_box.h"
#include "options_panel.h"
#include "selected_images.h"
#include "settings_table.h"
#include "watermark_font.h"

namespace {

const QString kNoFilesSelected = QStringLiteral("请先选择文件!");
const QString kNoResults = QStringLiteral("没有可以查看的结果图像!");

}  // namespace

void CMainDialog::OnStart() {
  std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) {
    ui::ShowMessage(this, kNoFilesSelected);
    return;
  }
  if (!UpdateData(true)) return;
  settings::WriteNamedValues(m_store, StartOptionValues(m_values));
  SaveDestinationHistory(*m_panel->Destination(), m_store);
  StartDialogValues values =
      JobValues(m_values, m_panel->FormatText(), m_logFont, m_crFont, std::move(paths));
  // Read at each Start: the setting has no control of its own.
  values.bKeepMetadata = settings::Read(m_store, settings::kKeepMetadata) != 0;
  ConversionJob job = BuildJob(values, m_arrResults);
  m_runProgress(this, m_store, std::move(job));
}

// Until the viewer exists Preview only checks the options.
void CMainDialog::OnPreview() {
  if (SelectedPaths().empty()) {
    ui::ShowMessage(this, kNoFilesSelected);
    return;
  }
  UpdateData(true);
}

// Until the viewer exists View results only tells when there is nothing to show.
void CMainDialog::OnViewResults() {
  if (m_arrResults.empty()) ui::ShowMessage(this, kNoResults);
}

void CMainDialog::OnFont() { ChooseWatermarkFont(this, m_logFont, m_crFont, m_store); }

void CMainDialog::OnAbout() { RunAboutBox(this); }

void CMainDialog::OnBrowseDestination() { BrowseDestination(*m_panel->Destination(), this); }

// Until the viewer exists View images only fills the path list it would show.
void CMainDialog::OnViewImages() { m_selected->ShowFolderInViewer(m_arrViewPaths); }
