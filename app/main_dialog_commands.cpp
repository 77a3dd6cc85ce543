// The main dialog's commands: Start, Preview, View results, the font button,
// the About box, the destination browse button and View images.
#include <QComboBox>

#include "about_dialog.h"
#include "build_job.h"
#include "destination_history.h"
#include "main_dialog.h"
#include "message_box.h"
#include "options_panel.h"
#include "preview_options.h"
#include "report_list_ctrl.h"
#include "selected_images.h"
#include "settings_table.h"
#include "watermark_font.h"

namespace {

const QString kNoFilesSelected = QStringLiteral("请先选择文件!");
const QString kNoResults = QStringLiteral("没有可以查看的结果图像!");

}  // namespace

void CMainDialog::OnStart() {
  // The list is checked before UpdateData, so an empty selection stops here with no settings
  // written.
  std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) {
    ui::ShowMessage(this, kNoFilesSelected);
    return;
  }
  // False means the values could not be taken from the controls; nothing has been stored or
  // started by then.
  if (!UpdateData(true)) return;
  settings::WriteNamedValues(m_store, StartOptionValues(m_values));
  SaveDestinationHistory(*m_panel->Destination(), m_store);
  // The result points at m_logFont instead of copying it, so m_logFont must stay in place while
  // values is used.
  StartDialogValues values =
      JobValues(m_values, m_panel->FormatText(), m_logFont, m_crFont, std::move(paths));
  // Read at each Start: the setting has no control of its own.
  values.bKeepMetadata = settings::Read(m_store, settings::kKeepMetadata) != 0;
  ConversionJob job = BuildJob(values, m_arrResults);
  // The job is moved into the runner and must not be used below this line.
  m_runProgress(this, m_store, std::move(job));
}

// Unlike OnStart, this stores no options and no destination history; the values only go into the
// viewer request.
void CMainDialog::OnPreview() {
  std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) {
    ui::ShowMessage(this, kNoFilesSelected);
    return;
  }
  if (!UpdateData(true)) return;
  // Kept in a member, which OnViewImages also fills, so each request replaces the other's paths.
  m_arrViewPaths = std::move(paths);
  const ConversionOptions options =
      PreviewOptions(m_values, m_panel->FormatText(), &m_logFont, m_crFont);
  m_runViewer(m_store, ViewerRequest::Selected(m_arrViewPaths, m_pSelectedList->GetSelectionMark(),
                                               options));
}

void CMainDialog::OnViewResults() {
  // The same m_arrResults that OnStart passes to BuildJob; with nothing in it the viewer is not
  // opened.
  if (m_arrResults.empty()) {
    ui::ShowMessage(this, kNoResults);
    return;
  }
  m_runViewer(m_store, ViewerRequest::Results(m_arrResults));
}

void CMainDialog::OnFont() { ChooseWatermarkFont(this, m_logFont, m_crFont, m_store); }

void CMainDialog::OnAbout() { RunAboutBox(this); }

void CMainDialog::OnBrowseDestination() { BrowseDestination(*m_panel->Destination(), this); }

void CMainDialog::OnViewImages() {
  // A negative index means there is nothing to open.
  const int start = m_selected->ShowFolderInViewer(m_arrViewPaths);
  if (start >= 0) m_runViewer(m_store, ViewerRequest::Folder(m_arrViewPaths, start));
}
