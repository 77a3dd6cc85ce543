#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QIcon>

#include "conversion_job.h"
#include "dib_types.h"
#include "log_font.h"
#include "option_values.h"

class OptionsPanel;
class QMenu;
class SettingsStore;

// The main window: the folder tree, the thumbnails of the chosen folder, the
// selected images list, the options panel and the buttons Preview, Start,
// View results, About and Quit (template 102). It lives for the whole run of
// the program; Quit, Escape and the close box end it.
//
// The concerns it holds live in files of their own: the options panel and
// its rules (options_panel.h), the destination history
// (destination_history.h), the font button (watermark_font.h), the About
// box (about_dialog.h) and the commands (main_dialog_commands.cpp).
class CMainDialog : public QDialog {
 public:
  // Runs a conversion job modally; replaceable for tests.
  using ProgressRunner =
      std::function<void(QWidget* parent, SettingsStore& store, ConversionJob job)>;

  // Builds the window and initialises it from the stored settings.
  explicit CMainDialog(SettingsStore& store, QWidget* parent = nullptr);
  ~CMainDialog() override;

  // The command of a button or menu item (res::main_dlg ids), as the
  // buttons, the lists' menus and the viewer send it.
  void OnCommand(int id);
  // A command of the window menu: 16 (its low four bits aside) is the About box.
  void OnSysCommand(int id);

  // Full paths of the selected images list's rows, in list order.
  std::vector<std::string> SelectedPaths() const;

  void SetProgressRunner(ProgressRunner runner) { m_runProgress = std::move(runner); }

  const std::vector<std::string>& Results() const { return m_arrResults; }
  const LogFont& WatermarkFont() const { return m_logFont; }
  ColorRef WatermarkColour() const { return m_crFont; }
  QMenu* SystemMenu() const { return m_pSystemMenu; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnInitDialog();
  void AppendSystemMenuItems();
  // Steps of the initialisation that belong to the folder tree, thumbnail,
  // selected list and layout concerns.
  void CreateThumbnailImageList();  // the thumbnail view's image list
  void SetUpSelectedListColumns();  // columns of list 1013 and their widths
  void SetUpFolderTree();           // tree 1033 filled, the drives open
  void RestoreLayout();             // stored position, size and splitters
  void ResetDragState();            // no drag in progress

  // The data exchange: true reads the controls with validation, false fills them.
  bool UpdateData(bool saveAndValidate);
  void ConnectControls();
  void OnFormatChanged();

  // main_dialog_commands.cpp
  void OnStart();
  void OnPreview();
  void OnViewResults();
  void OnFont();
  void OnAbout();
  void OnBrowseDestination();

  SettingsStore& m_store;
  QIcon m_hIcon;
  MainDialogValues m_values;
  std::unique_ptr<OptionsPanel> m_panel;
  LogFont m_logFont;                      // the watermark font
  ColorRef m_crFont = 0;                  // the watermark colour, 0x00BBGGRR
  std::vector<std::string> m_arrResults;  // the output files of the last run
  ProgressRunner m_runProgress;
  QMenu* m_pSystemMenu = nullptr;
};
