#pragma once

#include <string>
#include <vector>

#include <QIcon>
#include <QString>

#include "thumbnail_cache.h"
#include "thumbnail_loader.h"

class CThumbnailListCtrl;

// The folder shown in the thumbnail view: the names of its image files and
// one view item per name, first with the loading placeholder and its name,
// then with its thumbnail and the label "WxH\nname" once the loader has made
// it. Item i belongs to name i. Thumbnails are made at the device pixels of
// the view's screen and shared with the desktop through the thumbnail cache.
// UI thread only; the loader's workers see only their own copy of the folder
// and names, and the cache, which never changes.
class FolderThumbnails {
 public:
  explicit FolderThumbnails(CThumbnailListCtrl& view,
                            const ThumbnailCache& cache = ThumbnailCache());

  // Shows the image files of a folder (the tree's selected path; empty for
  // none): stops the loader, lists the files whose names have an image
  // ending, sorts them byte-wise (so "B.jpg" comes before "a.jpg"), puts one
  // placeholder item per name into the view and starts the loader.
  void ScanFolder(const QString& path);
  void FillThumbnailView();
  void StartThumbnailLoader();
  // Returns at once; no thumbnail of the stopped run reaches the view.
  void StopThumbnailLoader();
  bool IsLoaderRunning() const { return m_loader.IsRunning(); }

  // The folder as the tree gave it, without trailing separators (a root
  // folder stays as it is).
  const std::string& CurrentFolder() const { return m_strCurDir; }
  const std::vector<std::string>& Names() const { return m_arrNames; }

  // A file of the folder has gone (moved or deleted): its name and item
  // leave. False when the folder shown holds no such name.
  bool RemoveImage(const std::string& name);
  // A file has come back: its name and a placeholder item go to their place
  // in name order, and its thumbnail is made. False when the name is there
  // already.
  bool InsertImage(const std::string& name);

 private:
  void ShowThumbnails(const std::vector<LoadedThumbnail>& batch);
  // Makes the thumbnails of these names; thumbnails reach the items by name,
  // so names may come and go while the loader runs.
  void StartLoaderOver(std::vector<std::string> names);
  // Where the name is (or would be) in the sorted names.
  std::vector<std::string>::const_iterator Find(const std::string& name) const;

  CThumbnailListCtrl& m_view;
  std::string m_strCurDir;
  std::vector<std::string> m_arrNames;     // sorted byte-wise, item i shows name i
  std::vector<std::string> m_loaderNames;  // the loader's run's names, by its index
  QIcon m_placeholder;
  double m_placeholderScale = 0;  // the device pixel ratio it was drawn for
  const ThumbnailCache m_cache;
  ThumbnailLoader m_loader;  // after the cache: its workers use it until they end
};
