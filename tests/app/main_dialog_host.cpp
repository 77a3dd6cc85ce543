/*
 * Builds the main dialog from its template and joins the tree, the thumbnails, the selected list
 * and the layout into one working window. Buttons and the lists' own commands meet in OnCommand,
 * which passes them to the selected images. Choosing a tree node starts a folder scan. Mouse moves
 * and releases are offered to a running thumbnail drag first and reach the layout only if the drag
 * does not take them. Closing stops the loader and then hands the layout the store.
 */
#include "main_dialog_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

#include "dialog_builder.h"
#include "folder_tree_setup.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "shell_tree_ctrl.h"
#include "thumbnail_list_ctrl.h"

using namespace res::main_dlg;

MainDialogHost::MainDialogHost(SettingsStore& store, const QString& homePath) : m_store(store) {
  // Three controls need the program's own classes; for any other id the callback returns null and
  // creates nothing itself.
  res::BuildDialog(*this, res::dialog::kMain, [](const res::ControlTemplate& control, QWidget* parent) -> QWidget* {
    switch (control.id) {
      case kFolderTree: return new CShellTreeCtrl(parent);
      case kThumbnails: return new CThumbnailListCtrl(parent);
      case kSelectedList: return new CReportListCtrl(parent);
      default: return nullptr;
    }
  });
  // The lookups work only after the dialog is built, and the results are dereferenced below
  // without a check, so the template must contain all four controls.
  m_tree = res::FindControlAs<CShellTreeCtrl>(*this, kFolderTree);
  m_thumbnails = res::FindControlAs<CThumbnailListCtrl>(*this, kThumbnails);
  m_list = res::FindControlAs<CReportListCtrl>(*this, kSelectedList);
  m_count = res::FindControlAs<QLabel>(*this, kSelectedCount);
  // The order matters: the selected images take a reference to the folder, and the drag takes one
  // to the selected images.
  m_folder = std::make_unique<FolderThumbnails>(*m_thumbnails);
  m_selected = std::make_unique<SelectedImages>(*m_folder, *m_thumbnails, *m_list, *m_count);
  m_drag = std::make_unique<ThumbnailDrag>(*this, *m_thumbnails, *m_list, *m_selected);
  m_layout = std::make_unique<MainLayout>(*this);

  // Initialisation steps 7, 8, 9 and 15.
  SetUpSelectedList(*m_list, m_store);
  // Runs before the selection signal is connected below, so nodes selected during setup start no
  // scan.
  SetUpFolderTree(*m_tree, homePath);
  m_layout->Initialise(m_store);
  m_drag->Reset();

  connect(m_thumbnails, &CThumbnailListCtrl::commandRequested, this, &MainDialogHost::OnCommand);
  connect(m_list, &CReportListCtrl::commandRequested, this, &MainDialogHost::OnCommand);
  connect(m_thumbnails, &CThumbnailListCtrl::listDoubleClicked, this, [this] { OnCommand(kViewImages); });
  connect(m_list, &CReportListCtrl::listDoubleClicked, this, [this] { m_selected->RemoveSelectedRows(); });
  connect(m_thumbnails, &CThumbnailListCtrl::beginDrag, this, [this] { m_drag->BeginDrag(); });
  // A node without a folder gives an empty path, and scanning that empties the thumbnail view.
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { m_folder->ScanFolder(m_tree->GetSelectedPath()); });
  for (const int id : {kAdd, kAddAll, kRemove, kRemoveAll, kViewImages})
    if (auto* button = res::FindControlAs<QAbstractButton>(*this, id))
      connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
}

MainDialogHost::~MainDialogHost() = default;

void MainDialogHost::OnCommand(int commandId) {
  switch (commandId) {
    case kAdd: m_selected->AddThumbnails(AddScope::SelectedThumbnails); break;
    case kAddAll: m_selected->AddThumbnails(AddScope::AllThumbnails); break;
    case kRemove: m_selected->RemoveSelectedRows(); break;
    case kRemoveAll: m_selected->RemoveAllRows(); break;
    // The call fills the path array and returns the start position, so the two are only valid
    // together.
    case kViewImages: m_nViewerStart = m_selected->ShowFolderInViewer(m_arrViewPaths); break;
    default: break;
  }
}

void MainDialogHost::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_layout->OnShow();
}

void MainDialogHost::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_layout->OnSize();
}

void MainDialogHost::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  m_layout->OnMove();
}

void MainDialogHost::mousePressEvent(QMouseEvent* event) {
  // Local coordinates suit the layout, which works inside this window. The drag gets global ones,
  // as it spans two child widgets.
  if (event->button() == Qt::LeftButton) m_layout->OnLButtonDown(event->position().toPoint());
  QDialog::mousePressEvent(event);
}

void MainDialogHost::mouseMoveEvent(QMouseEvent* event) {
  if (!m_drag->MouseMove(event->globalPosition().toPoint())) m_layout->OnMouseMove(event->position().toPoint());
  QDialog::mouseMoveEvent(event);
}

void MainDialogHost::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button ends neither a drag nor a layout action, because the button is tested
  // before the drag is asked.
  if (event->button() == Qt::LeftButton && !m_drag->MouseRelease(event->globalPosition().toPoint()))
    m_layout->OnLButtonUp();
  QDialog::mouseReleaseEvent(event);
}

// Both accept and reject end here, so the loader is stopped and the layout handed over whichever
// way the dialog closes, and before the base class hides the window.
void MainDialogHost::done(int result) {
  m_folder->StopThumbnailLoader();
  m_layout->OnDestroy(m_store);
  QDialog::done(result);
}
