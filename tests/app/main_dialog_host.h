#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "folder_thumbnails.h"
#include "main_layout.h"
#include "selected_images.h"
#include "thumbnail_drag.h"

class CReportListCtrl;
class CShellTreeCtrl;
class CThumbnailListCtrl;
class QLabel;
class SettingsStore;

// The main dialog's template with the folder tree, thumbnail and selected
// list parts wired in as the main dialog wires them: its commands 1000 to
// 1004, the double clicks, the drag start, the tree's selection, and the
// window and mouse events in the order the dialog serves them (a thumbnail
// drag before the splitters).
class MainDialogHost : public QDialog {
 public:
  MainDialogHost(SettingsStore& store, const QString& homePath);
  ~MainDialogHost() override;

  void OnCommand(int commandId);

  CShellTreeCtrl& Tree() const { return *m_tree; }
  CThumbnailListCtrl& Thumbnails() const { return *m_thumbnails; }
  CReportListCtrl& List() const { return *m_list; }
  QLabel& Count() const { return *m_count; }
  FolderThumbnails& Folder() { return *m_folder; }
  SelectedImages& Selected() { return *m_selected; }
  ThumbnailDrag& Drag() { return *m_drag; }
  MainLayout& Layout() { return *m_layout; }

  std::vector<std::string> m_arrViewPaths;
  int m_nViewerStart = -1;  // where the viewer would start, -1 when it was not asked for

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void done(int result) override;

 private:
  SettingsStore& m_store;
  CShellTreeCtrl* m_tree = nullptr;
  CThumbnailListCtrl* m_thumbnails = nullptr;
  CReportListCtrl* m_list = nullptr;
  QLabel* m_count = nullptr;
  std::unique_ptr<FolderThumbnails> m_folder;
  std::unique_ptr<SelectedImages> m_selected;
  std::unique_ptr<ThumbnailDrag> m_drag;
  std::unique_ptr<MainLayout> m_layout;
};
