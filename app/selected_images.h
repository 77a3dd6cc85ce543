#pragma once

#include <string>
#include <vector>

#include <QString>

class CReportListCtrl;
class CThumbnailListCtrl;
class FolderThumbnails;
class QLabel;
class SettingsStore;

// The columns of the selected images list and what each row holds.
inline constexpr char kSelectedListColumns[] =
    "名称,110;大小,60;类型,110;修改日期,100;属性,70;路径,200";
enum SelectedListColumn { kColName, kColSize, kColType, kColDate, kColImageSize, kColPath };

// Gives the selected images list its grid lines and columns (and reads its
// stored state).
void SetUpSelectedList(CReportListCtrl& list, const SettingsStore& store);

// A thumbnail label split into the file name and the image size: "WxH\nname"
// once the thumbnail is drawn, the bare name before (size 0 x 0).
struct ThumbLabelParts {
  QString name;
  int width = 0;
  int height = 0;
};
ThumbLabelParts SplitThumbLabel(const QString& label);

enum class AddScope { SelectedThumbnails, AllThumbnails };

// The selected images list: the files a conversion will process, one row per
// file, collected from the thumbnail view of any number of folders. A file's
// full path identifies its row, compared without regard to letter case. The
// count label always shows the number of rows. UI thread only.
class SelectedImages {
 public:
  SelectedImages(const FolderThumbnails& folder, CThumbnailListCtrl& thumbnails,
                 CReportListCtrl& list, QLabel& countLabel);

  // Appends a row per thumbnail taken, in thumbnail order, skipping files
  // already listed before the call. Without any selected thumbnail, asks the
  // user to select some first (AllThumbnails on an empty view does nothing).
  void AddThumbnails(AddScope scope);
  // Removes the selected rows; without a selection, says how to select.
  void RemoveSelectedRows();
  void RemoveAllRows();
  // Add and Remove for one file of the folder shown or one row, as with that
  // thumbnail or row alone selected (which it stays); nothing when there is
  // none for the path.
  void AddThumbnailOf(const std::string& path);
  void RemoveRowOf(const std::string& path);

  // Fills viewPaths with the full path of every image of the current folder
  // and returns the index to start viewing at (the thumbnail clicked last, or
  // the first); -1, viewPaths untouched, when the folder has no images.
  int ShowFolderInViewer(std::vector<std::string>& viewPaths) const;

  // The full paths of the rows, in list order: what Start converts.
  std::vector<std::string> SelectedPaths() const;

 private:
  void AppendFileRow(const ThumbLabelParts& label, const QString& path);
  void ShowCount();

  const FolderThumbnails& m_folder;
  CThumbnailListCtrl& m_thumbnails;
  CReportListCtrl& m_list;
  QLabel& m_countLabel;
};
