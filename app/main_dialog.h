#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QIcon>

#include "conversion_job.h"
#include "image/dib_types.h"
#include "image/text_info.h"
#include "option_values.h"
#include "viewer_request.h"

class CReportListCtrl;
class CShellTreeCtrl;
class CThumbnailListCtrl;
class FolderThumbnails;
class MainDialogLists;
class MainLayout;
class OptionsPanel;
class QMenu;
class SelectedImages;
class SettingsStore;
class ThumbnailDrag;

// The main window: the folder tree, the thumbnails of the chosen folder, the
// selected images list, the options panel and the buttons Preview, Start,
// View results, About and Quit (template 102). It lives for the whole run of
// the program; Quit, Escape and the close box end it.
//
// The concerns it holds live in files of their own: the options panel and
// its rules (options_panel.h), the destination history
// (destination_history.h), the font button (watermark_font.h), the About
// box (about_dialog.h), the folder tree set-up (folder_tree_setup.h), the
// thumbnails of the chosen folder (folder_thumbnails.h), the selected images
// list (selected_images.h), dragging thumbnails onto it (thumbnail_drag.h)
// and the resizable layout (main_layout.h). The dialog's commands hand their
// work to these parts, which never call back into the dialog.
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

  // Shows the image files of a folder in the thumbnail view, as choosing it
  // in the folder tree does; an empty path empties the view.
  void ScanFolder(const QString& path);
  // Chooses the folder in the tree, expanded down to it, and shows it.
  void ShowFolder(const QString& folder);

  // Full paths of the selected images list's rows, in list order.
  std::vector<std::string> SelectedPaths() const;
  // The paths View images last handed to the viewer.
  const std::vector<std::string>& ViewPaths() const { return m_arrViewPaths; }

  void SetProgressRunner(ProgressRunner runner) { m_runProgress = std::move(runner); }
  // Runs the viewer for View images, Preview and View results; replaceable
  // for tests.
  void SetViewerRunner(ViewerRunner runner) { m_runViewer = std::move(runner); }

  const std::vector<std::string>& Results() const { return m_arrResults; }
  const FolderThumbnails& Thumbnails() const { return *m_thumbnails; }
  const MainLayout& Layout() const { return *m_layout; }
  const LogFont& WatermarkFont() const { return m_logFont; }
  ColorRef WatermarkColour() const { return m_crFont; }
  QMenu* SystemMenu() const { return m_pSystemMenu; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The window's size, place and mouse serve the layout and its splitters; a
  // thumbnail drag takes the mouse first.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The window closes for good: the loader is stopped and the layout saved.
  void done(int result) override;

 private:
  void OnInitDialog();
  void AppendSystemMenuItems();
  void ConnectLists();

  // The data exchange: true reads the controls with validation, false fills them.
  bool UpdateData(bool saveAndValidate);
  void ConnectControls();
  void OnFormatChanged();

  // The commands of the buttons; each hands its work to the part it concerns.
  void OnStart();
  void OnPreview();
  void OnViewResults();
  void OnFont();
  void OnAbout();
  void OnBrowseDestination();
  void OnViewImages();

  SettingsStore& m_store;
  QIcon m_hIcon;
  MainDialogValues m_values;
  std::unique_ptr<OptionsPanel> m_panel;
  LogFont m_logFont;                      // the watermark font
  ColorRef m_crFont = 0;                  // the watermark colour, 0x00BBGGRR
  std::vector<std::string> m_arrResults;  // the output files of the last run
  ProgressRunner m_runProgress;
  ViewerRunner m_runViewer;
  QMenu* m_pSystemMenu = nullptr;
  std::vector<std::string> m_arrViewPaths;  // handed to the viewer by View images
  CShellTreeCtrl* m_pTree = nullptr;
  CThumbnailListCtrl* m_pThumbnailView = nullptr;
  CReportListCtrl* m_pSelectedList = nullptr;
  std::unique_ptr<FolderThumbnails> m_thumbnails;
  std::unique_ptr<SelectedImages> m_selected;
  std::unique_ptr<MainDialogLists> m_viewerLists;  // what the viewer changes besides its list
  std::unique_ptr<ThumbnailDrag> m_drag;
  std::unique_ptr<MainLayout> m_layout;
};
