/*
 * Builds the main window and routes its events to the parts that do the work. The constructor
 * creates the controls, then the parts that need them, then the connections, and OnInitDialog
 * loads the stored settings last. Buttons, list menus and outside callers meet in OnCommand. The
 * option values travel between the controls and m_values through UpdateData, and OnStart and
 * OnPreview read them back before they build a job or a viewer request. Mouse events go to the
 * thumbnail drag first and to the layout if the drag does not take them.
 */
#include "main_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "about_dialog.h"
#include "build_job.h"
#include "convert_progress_dialog.h"
#include "destination_history.h"
#include "dialog_builder.h"
#include "folder_thumbnails.h"
#include "folder_tree_setup.h"
#include "image/qt_bridge.h"
#include "main_dialog_lists.h"
#include "main_layout.h"
#include "masked_bitmap_static.h"
#include "message_box.h"
#include "options_panel.h"
#include "panel_fitting.h"
#include "pictures.h"
#include "preview_options.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "selected_images.h"
#include "settings_table.h"
#include "shell_tree_ctrl.h"
#include "string_table.h"
#include "thumbnail_drag.h"
#include "thumbnail_list_ctrl.h"
#include "watermark_font.h"

namespace ids = res::main_dlg;

namespace {

const QString kNoFilesSelected = QStringLiteral("请先选择文件!");
const QString kNoResults = QStringLiteral("没有可以查看的结果图像!");

QWidget* MakeMainControl(const res::ControlTemplate& control, QWidget* parent) {
  switch (control.id) {
    case ids::kRotateMinus90Bitmap:
    case ids::kRotate90Bitmap:
    case ids::kRotate180Bitmap: return new CMaskedBitmapStatic(parent);
    case ids::kFolderTree: return new CShellTreeCtrl(parent);
    case ids::kThumbnails: return new CThumbnailListCtrl(parent);
    case ids::kSelectedList: return new CReportListCtrl(parent);
    // Null leaves the control to the builder, so a template control needs a case here only if it
    // has a special class.
    default: return nullptr;
  }
}

}  // namespace

CMainDialog::CMainDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_hIcon(res::LoadIcon(res::picture::kAppIcon)),
      m_runProgress(RunConvertProgressDialog),
      m_runViewer(RunImageViewer) {
  // The controls must exist before anything below looks them up or is given the dialog.
  res::BuildDialog(*this, res::dialog::kMain, MakeMainControl);
  FitOptionsPanelToTexts(*this);
  m_panel = std::make_unique<OptionsPanel>(*this);
  m_pTree = res::FindControlAs<CShellTreeCtrl>(*this, ids::kFolderTree);
  m_pThumbnailView = res::FindControlAs<CThumbnailListCtrl>(*this, ids::kThumbnails);
  m_pSelectedList = res::FindControlAs<CReportListCtrl>(*this, ids::kSelectedList);
  // The parts are made in the order of their needs: SelectedImages is given the thumbnails, and
  // the viewer lists and the drag are given SelectedImages. The members are declared in the same
  // order, so destruction runs the other way round.
  m_thumbnails = std::make_unique<FolderThumbnails>(*m_pThumbnailView);
  m_selected =
      std::make_unique<SelectedImages>(*m_thumbnails, *m_pThumbnailView, *m_pSelectedList,
                                       *res::FindControlAs<QLabel>(*this, ids::kSelectedCount));
  m_viewerLists = std::make_unique<MainDialogLists>(*m_thumbnails, *m_selected);
  m_drag = std::make_unique<ThumbnailDrag>(*this, *m_pThumbnailView, *m_pSelectedList, *m_selected);
  m_layout = std::make_unique<MainLayout>(*this);
  // Shows the default values for now; OnInitDialog fills the controls again once the stored
  // options are read.
  UpdateData(false);
  ConnectControls();
  ConnectLists();
  OnInitDialog();
}

// Defined here because the header only forward declares the parts, and unique_ptr needs their
// complete types to delete them.
CMainDialog::~CMainDialog() = default;

void CMainDialog::OnInitDialog() {
  AppendSystemMenuItems();
  setWindowIcon(m_hIcon);
  setWindowTitle(ProductTitle());
  // The dialog's own font has to be in place before ReadWatermarkFont is given m_logFont below.
  m_logFont = LogFontFromQFont(font());
  SetUpSelectedList(*m_pSelectedList, m_store);
  SetUpFolderTree(*m_pTree);
  m_layout->Initialise(m_store);

  ReadStoredOptions(m_store, m_values);
  m_crFont = settings::ReadWatermarkColour(m_store);
  m_logFont = settings::ReadWatermarkFont(m_store, m_logFont);
  m_panel->SetQualitySpin(m_values.nQuality);
  UpdateData(false);
  LoadDestinationHistory(*m_panel->Destination(), m_store);

  // Filling a check box or combo box from code sends neither clicked nor activated, so the rules
  // connected to those signals are applied by hand here. They follow the filled controls and must
  // come after UpdateData(false).
  m_panel->ApplyRotateRule();
  m_panel->ApplyRenameRule();
  m_panel->ApplyResizeRule();
  m_panel->ApplyStampRule();
  m_drag->Reset();
  // Reads the controls back into m_values, so it too has to wait until they are filled.
  OnFormatChanged();

  // The first control has the focus, as a dialog gives it.
  res::FindControl(*this, ids::kFolderTree)->setFocus(Qt::OtherFocusReason);
}

// The window system's menu is not ours to extend on every platform; the
// window's own context menu carries the About item instead.
void CMainDialog::AppendSystemMenuItems() {
  m_pSystemMenu = new QMenu(this);
  m_pSystemMenu->setObjectName(QStringLiteral("system-menu"));
  const QString about = res::LoadString(res::str::kAboutMenuItem);
  // Without a text the menu stays empty, and contextMenuEvent then shows nothing.
  if (about.isEmpty()) return;
  m_pSystemMenu->addSeparator();
  QAction* item = m_pSystemMenu->addAction(about);
  item->setData(ids::kSysMenuAbout);
  connect(item, &QAction::triggered, this, [this] { OnSysCommand(ids::kSysMenuAbout); });
}

void CMainDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (m_pSystemMenu->isEmpty()) return;
  // popup() returns before the user has chosen, so the menu must outlive this call; it does, as a
  // child of the dialog.
  m_pSystemMenu->popup(event->globalPos());
}

bool CMainDialog::UpdateData(bool saveAndValidate) {
  // False means that a value failed validation. OnStart and OnPreview stop on it, while
  // OnFormatChanged goes on.
  if (saveAndValidate) return m_panel->Read(m_values);
  m_panel->Fill(m_values);
  return true;
}

void CMainDialog::ConnectControls() {
  for (const int id : {ids::kStart, ids::kQuit, ids::kFont, ids::kPreview, ids::kViewResults,
                       ids::kAbout, ids::kBrowseDestination}) {
    connect(res::FindControlAs<QPushButton>(*this, id), &QPushButton::clicked, this,
            [this, id] { OnCommand(id); });
  }
  OptionsPanel& panel = *m_panel;
  // These lambdas refer to the panel object itself, which m_panel owns and which is not replaced
  // after construction.
  connect(panel.Rotate(), &QCheckBox::clicked, this, [&panel] { panel.ApplyRotateRule(); });
  connect(panel.Resize(), &QCheckBox::clicked, this, [&panel] { panel.ApplyResizeRule(); });
  connect(panel.Stamp(), &QCheckBox::clicked, this, [&panel] { panel.ApplyStampRule(); });
  connect(panel.Rename(), &QCheckBox::clicked, this, [&panel] { panel.ApplyRenameRule(); });
  connect(panel.ResizeType(), &QComboBox::activated, this,
          [&panel] { panel.ApplyResizeTypeRule(); });
  connect(panel.Format(), &QComboBox::activated, this, [this] { OnFormatChanged(); });
}

void CMainDialog::ConnectLists() {
  for (const int id : {ids::kAdd, ids::kAddAll, ids::kRemove, ids::kRemoveAll, ids::kViewImages}) {
    connect(res::FindControlAs<QPushButton>(*this, id), &QPushButton::clicked, this,
            [this, id] { OnCommand(id); });
  }
  connect(m_pThumbnailView, &CThumbnailListCtrl::commandRequested, this, &CMainDialog::OnCommand);
  connect(m_pSelectedList, &CReportListCtrl::commandRequested, this, &CMainDialog::OnCommand);
  connect(m_pThumbnailView, &CThumbnailListCtrl::listDoubleClicked, this,
          [this] { OnViewImages(); });
  connect(m_pSelectedList, &CReportListCtrl::listDoubleClicked, this,
          [this] { m_selected->RemoveSelectedRows(); });
  connect(m_pThumbnailView, &CThumbnailListCtrl::beginDrag, this, [this] { m_drag->BeginDrag(); });
  // The tree's selection drives the thumbnails through this connection, also when ShowFolder
  // changes it from code.
  connect(m_pTree, &QTreeWidget::itemSelectionChanged, this,
          [this] { ScanFolder(m_pTree->GetSelectedPath()); });
}

// The rule follows the format index read back, even when a later control's
// value fails validation.
void CMainDialog::OnFormatChanged() {
  UpdateData(true);
  m_panel->ApplyFormatRule(m_values.nFormatType);
}

void CMainDialog::OnCommand(int id) {
  switch (id) {
    case ids::kStart: OnStart(); break;
    // reject() ends in done(), as Escape and the close box do, so the loader is stopped and the
    // layout saved on each of these ways out.
    case ids::kQuit: reject(); break;
    case ids::kFont: OnFont(); break;
    case ids::kPreview: OnPreview(); break;
    case ids::kViewResults: OnViewResults(); break;
    case ids::kAbout: OnAbout(); break;
    case ids::kBrowseDestination: OnBrowseDestination(); break;
    case ids::kAdd: m_selected->AddThumbnails(AddScope::SelectedThumbnails); break;
    case ids::kAddAll: m_selected->AddThumbnails(AddScope::AllThumbnails); break;
    case ids::kRemove: m_selected->RemoveSelectedRows(); break;
    case ids::kRemoveAll: m_selected->RemoveAllRows(); break;
    case ids::kViewImages: OnViewImages(); break;
    default: break;
  }
}

void CMainDialog::OnSysCommand(int id) {
  // The mask clears the low four bits: 19 (0x13) becomes 16 (0x10) and still opens the box, while
  // 32 (0x20) does not.
  if ((id & 0xFFF0) == ids::kSysMenuAbout) OnAbout();
}

void CMainDialog::OnStart() {
  // The list is checked before the options, so with nothing selected the user gets this one
  // message and no validation takes place.
  std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) {
    ui::ShowMessage(this, kNoFilesSelected);
    return;
  }
  // Leaving here keeps values that failed validation out of the store, because both writes come
  // after it.
  if (!UpdateData(true)) return;
  settings::WriteNamedValues(m_store, StartOptionValues(m_values));
  SaveDestinationHistory(*m_panel->Destination(), m_store);
  StartDialogValues values =
      JobValues(m_values, m_panel->FormatText(), m_logFont, m_crFont, std::move(paths));
  // Read at each Start: the setting has no control of its own.
  values.bKeepMetadata = settings::Read(m_store, settings::kKeepMetadata) != 0;
  // m_arrResults is passed along here, and OnViewResults reads it later. The job is complete
  // before the progress dialog runs, with the paths already moved into its values.
  ConversionJob job = BuildJob(values, m_arrResults);
  m_runProgress(this, m_store, std::move(job));
}

void CMainDialog::OnPreview() {
  std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) {
    ui::ShowMessage(this, kNoFilesSelected);
    return;
  }
  if (!UpdateData(true)) return;
  // Preview replaces the same member that View images uses, so ViewPaths() returns the list of
  // whichever ran last. The local list is empty after the move, so the request below is built from
  // the member.
  m_arrViewPaths = std::move(paths);
  const ConversionOptions options =
      PreviewOptions(m_values, m_panel->FormatText(), &m_logFont, m_crFont);
  ViewerRequest request =
      ViewerRequest::Selected(m_arrViewPaths, m_pSelectedList->GetSelectionMark(), options);
  // With this pointer the viewer can reach the main window's lists as well as its own.
  request.lists = m_viewerLists.get();
  m_runViewer(m_store, request);
}

void CMainDialog::OnViewResults() {
  if (m_arrResults.empty()) {
    ui::ShowMessage(this, kNoResults);
    return;
  }
  // No lists are attached to this request, unlike those of OnPreview and OnViewImages.
  m_runViewer(m_store, ViewerRequest::Results(m_arrResults));
}

void CMainDialog::OnFont() { ChooseWatermarkFont(this, m_logFont, m_crFont, m_store); }

void CMainDialog::OnAbout() { RunAboutBox(this); }

void CMainDialog::OnBrowseDestination() { BrowseDestination(*m_panel->Destination(), this); }

void CMainDialog::OnViewImages() {
  // The call supplies both the paths and the position to start at; a negative position means that
  // there is nothing to open.
  const int start = m_selected->ShowFolderInViewer(m_arrViewPaths);
  if (start < 0) return;
  ViewerRequest request = ViewerRequest::Folder(m_arrViewPaths, start);
  request.lists = m_viewerLists.get();
  m_runViewer(m_store, request);
}

void CMainDialog::ScanFolder(const QString& path) { m_thumbnails->ScanFolder(path); }

void CMainDialog::ShowFolder(const QString& folder) {
  // A successful selection already scans the folder through the tree's selection signal. The
  // direct call covers a folder that the tree could not select, which would otherwise leave the
  // thumbnails unchanged.
  if (!m_pTree->SelectPath(folder)) ScanFolder(folder);
}

std::vector<std::string> CMainDialog::SelectedPaths() const { return m_selected->SelectedPaths(); }

void CMainDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_layout->OnShow();
}

void CMainDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_layout->OnSize();
}

void CMainDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  m_layout->OnMove();
}

void CMainDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_layout->OnLButtonDown(event->position().toPoint());
  QDialog::mousePressEvent(event);
}

void CMainDialog::mouseMoveEvent(QMouseEvent* event) {
  // The drag works in screen coordinates and the layout in the window's own. A true result means
  // that the drag used the move, and the splitters then do not see it.
  if (!m_drag->MouseMove(event->globalPosition().toPoint()))
    m_layout->OnMouseMove(event->position().toPoint());
  QDialog::mouseMoveEvent(event);
}

void CMainDialog::mouseReleaseEvent(QMouseEvent* event) {
  // The button is tested first, so releasing another button neither drops a drag nor ends a
  // splitter move.
  if (event->button() == Qt::LeftButton && !m_drag->MouseRelease(event->globalPosition().toPoint()))
    m_layout->OnLButtonUp();
  QDialog::mouseReleaseEvent(event);
}

void CMainDialog::done(int result) {
  // This comes before the base class hides the window and ends exec(): the loader delivers no more
  // thumbnails, a drag in progress is dropped, and the layout is saved while the window is still
  // up.
  m_thumbnails->StopThumbnailLoader();
  m_drag->Reset();
  m_layout->OnDestroy(m_store);
  QDialog::done(result);
}
