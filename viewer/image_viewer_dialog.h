#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QBasicTimer>
#include <QCursor>
#include <QDialog>

#include "colour_ref.h"
#include "conversion_options.h"
#include "file_result.h"
#include "main_window_lists.h"
#include "picture_preloader.h"
#include "preview_steps.h"
#include "viewer_canvas.h"
#include "viewer_keys.h"
#include "viewer_layout.h"
#include "viewer_picture.h"
#include "viewer_request.h"

class CAnimatedPicture;
class SettingsStore;

// The full-screen viewer (template 148): one picture at a time out of a list
// of full paths, at its own size or shrunk to fit the screen, zoomed in
// steps of 1.33, panned by dragging or the arrow keys, on the background
// colour the user chose; animated GIFs play in the animated picture control
// and a file that is gone or cannot be decoded shows the error picture.
// Next, previous, the keyboard, the wheel, the slideshow and the context
// menu move through the list; Escape, a double click and "退出" close it,
// Enter never does.
//
// The list belongs to the opener: the viewer edits it in place but never
// keeps its length, so entries appended while it runs (the results of a
// conversion still going on, appended on the UI thread) become reachable.
// All sizes and positions are device pixels: the screen size is the screen's
// geometry times its device pixel ratio.
//
// The picture shown stays decoded while its file is unchanged (path, size
// and modification time), so zoom steps, size switches and colour changes
// do not decode again; the next and previous pictures are decoded in the
// background (picture_preloader.h).
class CImageViewerDialog : public QDialog {
 public:
  explicit CImageViewerDialog(SettingsStore& store, QWidget* parent = nullptr);
  ~CImageViewerDialog() override;

  // The opening interface, called before the dialog runs.
  void SetPathList(std::vector<std::string>* paths) { m_pPaths = paths; }
  void SetPreview(bool on) { m_bPreview = on; }
  void SetOptions(const ConversionOptions& options) { m_options = options; }
  void SetMode(ViewerMode mode) { m_nMode = static_cast<int>(mode); }
  void SetStartIndex(int index) { m_nIndex = index < 0 ? 0 : index; }
  // Opened by itself (a file on the command line): no main window holds
  // lists the picture could be added to or removed from.
  void SetWithoutMainWindow() { m_bWithoutMainWindow = true; }
  // The main window's lists that removals and additions change too; none:
  // only the viewer's own list changes.
  void SetMainLists(MainWindowLists* lists) { m_pLists = lists; }

  // A command of the context menu (res::viewer_dlg ids).
  void OnCommand(int id);

  void ShowImage(int index);
  void ShowNext();
  void ShowPrevious();
  void ToggleSlideShow();
  void ZoomIn();
  void ZoomOut();
  void ShowActualSize();
  void FitToScreen();
  void ScrollStep(ScrollDirection direction);

  // The file commands, on the file shown (image_viewer_files.cpp). Copy and
  // move ask for the target in a Save As dialog; delete moves the file to
  // the trash after a question. A file that is moved or deleted leaves the
  // viewer's list (and, from the folder's thumbnails, the main window's)
  // only once the operation has succeeded; a failure says why and changes
  // nothing. The next picture shows before the file goes; when the list
  // becomes empty the viewer says so and closes.
  void CopyTo();
  void MoveTo();
  void DeleteCurrentFile();
  // The picture leaves the selected images list and the viewer's list; the
  // file stays.
  void RemoveFromList();
  // The picture joins the selected images list; the viewer stays on it.
  void AddToList();
  // Puts the file last moved to the trash back at its place, and at its
  // place in the lists it left; Control+Z.
  void UndoDelete();
  size_t TrashedCount() const { return m_trashed.size(); }
  // The pointer (window device pixels) lies strictly inside the picture.
  bool IsOverImage(int x, int y) const { return IsInside(m_rcImage, x, y); }
  void UpdateCursor();

  // The state, for the windows and tests that look at it.
  int Index() const { return m_nIndex; }
  int Count() const { return m_pPaths ? static_cast<int>(m_pPaths->size()) : 0; }
  ViewerMode Mode() const { return static_cast<ViewerMode>(m_nMode); }
  float Zoom() const { return m_fZoom; }
  bool IsZoomed() const { return m_bZoomed; }
  bool IsFullSize() const { return m_bFullSize; }
  bool IsAnimation() const { return m_bAnimation; }
  bool IsOpenError() const { return m_bOpenError; }
  bool IsDecodeError() const { return m_bDecodeError; }
  bool IsPannable() const { return m_bPannable; }
  bool IsSlideShow() const { return m_bSlideShow; }
  int SlideDelay() const { return m_nSlideDelay; }
  ColorRef BackgroundColour() const { return m_crBackground; }
  ScreenSize Screen() const { return {m_nScreenWidth, m_nScreenHeight}; }
  const ViewRect& ImageRect() const { return m_rcImage; }
  const ViewRect& CanvasRect() const { return m_rcCanvas; }
  int ScrollX() const { return m_nScrollX; }
  int ScrollY() const { return m_nScrollY; }
  const std::shared_ptr<const ViewerPicture>& Picture() const { return m_image; }
  CAnimatedPicture* Animation() const { return m_animation; }
  const CanvasPainter& Painter() const { return m_canvas; }
  PicturePreloader& Preloader() { return m_preloader; }

  // The context menu for the current state; owned by the viewer.
  QMenu* BuildContextMenu();

  // Enter reaches the dialog's OK: it never closes the viewer.
  void accept() override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void OnInitDialog();
  void OnKey(ViewerKeyAction action);
  void OnSlideShowStep();
  void OnSlideShowDelay();
  void GoTo(int index, int direction);
  // A file command's parts (image_viewer_files.cpp).
  enum class Transfer { Copy, Move };
  void TransferCurrent(Transfer how);
  FileResult TakeOutCurrent(const std::function<FileResult()>& operation);
  void ShowAfterRemoval();
  void CloseEmptyViewer();
  void StepZoom(float zoom, bool zoomingIn);
  void SetSizeMode(bool fullSize);
  PictureRequest RequestForView() const;
  std::shared_ptr<const ViewerPicture> PictureFor(const std::string& path,
                                                  const SourceStamp& stamp);
  void ShowErrorPicture(ViewerPicture::Kind why);
  void PlayAnimation(const std::string& path);
  void ShowInAnimationControl();
  void LayOutImage();
  void PreloadAround(int index);
  void SetViewerCursor(const QCursor& cursor);
  void StartSlideShowTimer();
  // Window pixels of a logical position.
  QPoint DevicePoint(QPointF logical) const;

  SettingsStore& m_store;
  ConversionOptions m_options;                    // applied in preview
  std::shared_ptr<const PreviewSteps> m_preview;  // made from m_options when the viewer opens
  CAnimatedPicture* m_animation = nullptr;
  std::vector<std::string>* m_pPaths = nullptr;  // the opener's list, never owned
  int m_nIndex = 0;
  float m_fZoom = 1.0f;
  bool m_bFullSize = true;
  bool m_bOpenError = false;    // the file no longer exists
  bool m_bDecodeError = false;  // the file exists but cannot be decoded
  bool m_bZoomingIn = false;
  bool m_bZoomed = false;
  bool m_bAnimation = false;  // the animated control is shown, not a still
  int m_nScrollX = 0;
  int m_nScrollY = 0;
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  ViewRect m_rcImage;
  ViewRect m_rcCanvas;
  QPoint m_ptDrag;
  bool m_bDragging = false;
  bool m_bPannable = false;
  QCursor m_hCursor;
  std::shared_ptr<const ViewerPicture> m_image;  // the picture shown, as decoded
  int m_nMode = static_cast<int>(ViewerMode::FolderList);
  bool m_bPreview = false;
  int m_nSlideDelay = 5;
  bool m_bSlideShow = false;
  ColorRef m_crBackground = 0;

  bool m_bWithoutMainWindow = false;
  MainWindowLists* m_pLists = nullptr;  // the opener's, never owned
  // The files this viewer moved to the trash, the last one last.
  struct TrashedFile {
    std::string path;
    std::string trashedPath;
    int index = 0;  // its place in the list
  };
  std::vector<TrashedFile> m_trashed;
  bool m_bInitialised = false;
  int m_nDirection = 1;   // reading direction of the last move: +1 or -1
  int m_nWheelDelta = 0;  // wheel turn not yet a whole notch
  QBasicTimer m_slideTimer;
  CanvasPainter m_canvas;
  PicturePreloader m_preloader;
};
