/*
 * Packs what a viewer is to show into a request, and turns a request into a dialog that is set up
 * but not yet run. A request holds the address of the caller's path vector, not a copy, so the
 * vector has to stay alive while the request is in use.
 */
#include "viewer_request.h"

#include "image_viewer_dialog.h"

ViewerRequest ViewerRequest::Folder(std::vector<std::string>& paths, int startIndex) {
  ViewerRequest request;
  request.paths = &paths;
  request.mode = ViewerMode::FolderList;
  request.startIndex = startIndex;
  return request;
}

ViewerRequest ViewerRequest::Selected(std::vector<std::string>& paths, int startIndex,
                                      const ConversionOptions& options) {
  ViewerRequest request;
  request.paths = &paths;
  request.mode = ViewerMode::SelectedList;
  request.startIndex = startIndex;
  // The options are stored either way, but they reach the dialog only when this flag is set.
  request.preview = options.ChangesPixels();
  request.options = options;
  return request;
}

ViewerRequest ViewerRequest::Results(std::vector<std::string>& results) {
  ViewerRequest request;
  request.paths = &results;
  request.mode = ViewerMode::ResultList;
  return request;
}

std::unique_ptr<CImageViewerDialog> MakeImageViewer(SettingsStore& store,
                                                    const ViewerRequest& request) {
  auto viewer = std::make_unique<CImageViewerDialog>(store);
  viewer->SetPathList(request.paths);
  viewer->SetPreview(request.preview);
  if (request.preview) viewer->SetOptions(request.options);
  viewer->SetMode(request.mode);
  viewer->SetStartIndex(request.startIndex);
  if (request.withoutMainWindow) viewer->SetWithoutMainWindow();
  viewer->SetMainLists(request.lists);
  return viewer;
}

void RunImageViewer(SettingsStore& store, const ViewerRequest& request) {
  // The temporary pointer owns the dialog until the statement ends, so it is destroyed only after
  // exec returns.
  MakeImageViewer(store, request)->exec();
}
