#include "main_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

#include "about_dialog.h"
#include "convert_progress_dialog.h"
#include "destination_history.h"
#include "dialog_builder.h"
#include "masked_bitmap_static.h"
#include "options_panel.h"
#include "pictures.h"
#include "qt_bridge.h"
#include "resource_ids.h"
#include "settings_table.h"
#include "string_table.h"

namespace ids = res::main_dlg;

namespace {

// Column of the selected images list that holds the full path.
constexpr int kPathColumn = 5;

QWidget* MakeMainControl(const res::ControlTemplate& control, QWidget* parent) {
  switch (control.id) {
    case ids::kRotateMinus90Bitmap:
    case ids::kRotate90Bitmap:
    case ids::kRotate180Bitmap: return new CMaskedBitmapStatic(parent);
    default: return nullptr;
  }
}

}  // namespace

CMainDialog::CMainDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_hIcon(res::LoadIcon(res::picture::kAppIcon)),
      m_runProgress(RunConvertProgressDialog) {
  res::BuildDialog(*this, res::dialog::kMain, MakeMainControl);
  m_panel = std::make_unique<OptionsPanel>(*this);
  UpdateData(false);
  ConnectControls();
  OnInitDialog();
}

CMainDialog::~CMainDialog() = default;

void CMainDialog::OnInitDialog() {
  AppendSystemMenuItems();
  setWindowIcon(m_hIcon);
  CreateThumbnailImageList();
  setWindowTitle(ProductTitle());
  m_logFont = LogFontFromQFont(font());
  SetUpSelectedListColumns();
  SetUpFolderTree();
  RestoreLayout();

  ReadStoredOptions(m_store, m_values);
  m_crFont = settings::ReadWatermarkColour(m_store);
  m_logFont = settings::ReadWatermarkFont(m_store, m_logFont);
  m_panel->SetQualitySpin(m_values.nQuality);
  UpdateData(false);
  LoadDestinationHistory(*m_panel->Destination(), m_store);

  m_panel->ApplyRotateRule();
  m_panel->ApplyRenameRule();
  m_panel->ApplyResizeRule();
  m_panel->ApplyStampRule();
  ResetDragState();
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
  if (about.isEmpty()) return;
  m_pSystemMenu->addSeparator();
  QAction* item = m_pSystemMenu->addAction(about);
  item->setData(ids::kSysMenuAbout);
  connect(item, &QAction::triggered, this, [this] { OnSysCommand(ids::kSysMenuAbout); });
}

void CMainDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (m_pSystemMenu->isEmpty()) return;
  m_pSystemMenu->popup(event->globalPos());
}

void CMainDialog::CreateThumbnailImageList() {}
void CMainDialog::SetUpSelectedListColumns() {}
void CMainDialog::SetUpFolderTree() {}
void CMainDialog::RestoreLayout() {}
void CMainDialog::ResetDragState() {}

bool CMainDialog::UpdateData(bool saveAndValidate) {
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
  connect(panel.Rotate(), &QCheckBox::clicked, this, [&panel] { panel.ApplyRotateRule(); });
  connect(panel.Resize(), &QCheckBox::clicked, this, [&panel] { panel.ApplyResizeRule(); });
  connect(panel.Stamp(), &QCheckBox::clicked, this, [&panel] { panel.ApplyStampRule(); });
  connect(panel.Rename(), &QCheckBox::clicked, this, [&panel] { panel.ApplyRenameRule(); });
  connect(panel.ResizeType(), &QComboBox::activated, this,
          [&panel] { panel.ApplyResizeTypeRule(); });
  connect(panel.Format(), &QComboBox::activated, this, [this] { OnFormatChanged(); });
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
    case ids::kQuit: reject(); break;
    case ids::kFont: OnFont(); break;
    case ids::kPreview: OnPreview(); break;
    case ids::kViewResults: OnViewResults(); break;
    case ids::kAbout: OnAbout(); break;
    case ids::kBrowseDestination: OnBrowseDestination(); break;
    default: break;
  }
}

void CMainDialog::OnSysCommand(int id) {
  if ((id & 0xFFF0) == ids::kSysMenuAbout) OnAbout();
}

std::vector<std::string> CMainDialog::SelectedPaths() const {
  std::vector<std::string> paths;
  const auto* list = res::FindControlAs<QAbstractItemView>(*this, ids::kSelectedList);
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(); ++row)
    paths.push_back(model->index(row, kPathColumn).data().toString().toStdString());
  return paths;
}
