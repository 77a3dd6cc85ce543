// The viewer's file commands: copy, move and delete the file shown, take it
// off or put it on the selected images list, and put back what it trashed.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "animated_picture.h"
#include "file_operations.h"
#include "image_viewer_dialog.h"
#include "message_box.h"
#include "paths.h"
#include "save_as_dialog.h"
#include "shell_ui.h"
#include "trash.h"
#include "wait_cursor.h"

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString NameOf(const std::string& path) { return Q(paths::FileName(path)); }

// The target names the file itself: the same path, or another name of the
// same file (a link), onto which a copy or move would change nothing.
bool IsSameFile(const std::string& source, const std::string& target) {
  if (source == target) return true;
  std::error_code error;  // set, and false, when the target does not exist
  return std::filesystem::equivalent(paths::Native(source), paths::Native(target), error);
}

// Holds a running slideshow while a command asks the user something, so
// that no tick moves to another picture under the command.
class HeldSlideShow {
 public:
  explicit HeldSlideShow(bool& running)
      : m_running(running), m_was(std::exchange(running, false)) {}
  ~HeldSlideShow() { m_running = m_was; }
  HeldSlideShow(const HeldSlideShow&) = delete;
  HeldSlideShow& operator=(const HeldSlideShow&) = delete;

 private:
  bool& m_running;
  bool m_was;
};

}  // namespace

void CImageViewerDialog::CopyTo() { TransferCurrent(Transfer::Copy); }

void CImageViewerDialog::MoveTo() { TransferCurrent(Transfer::Move); }

// A copy leaves the lists as they are; a moved file leaves them.
void CImageViewerDialog::TransferCurrent(Transfer how) {
  if (m_nIndex < 0 || m_nIndex >= Count()) return;
  const HeldSlideShow held(m_bSlideShow);
  const std::string source = (*m_pPaths)[static_cast<size_t>(m_nIndex)];
  const std::optional<std::string> target = ChooseSaveAsTarget(this, source);
  if (!target || IsSameFile(source, *target)) return;
  FileResult done;
  if (how == Transfer::Copy) {
    const ui::WaitCursor wait;
    done = fileops::CopyFileReplacing(source, *target);
  } else {
    done = TakeOutCurrent([&] {
      const ui::WaitCursor wait;
      return fileops::MoveFileReplacing(source, *target);
    });
  }
  if (done) return;
  const QString failure = how == Transfer::Copy ? QStringLiteral("无法把“%1”复制到“%2”: %3。")
                                                : QStringLiteral("无法把“%1”移动到“%2”: %3。");
  ui::ShowMessage(this, failure.arg(NameOf(source), Q(*target), Q(done.text)));
}

void CImageViewerDialog::DeleteCurrentFile() {
  if (m_nIndex < 0 || m_nIndex >= Count()) return;
  const HeldSlideShow held(m_bSlideShow);
  const int index = m_nIndex;
  const std::string path = (*m_pPaths)[static_cast<size_t>(index)];
  if (!ui::AskMoveToTrash(this, Q(path))) return;

  std::string trashedPath;
  bool forGood = false;
  bool declined = false;
  const FileResult deleted = TakeOutCurrent([&] {
    fileops::TrashResult trash;
    {
      const ui::WaitCursor wait;
      trash = fileops::MoveToTrash(path);
    }
    if (!trash.noTrash) {
      trashedPath = std::move(trash.trashedPath);
      return trash.result;
    }
    // The volume has no trash: the file can only go for good.
    forGood = true;
    if (!ui::AskDeleteForGood(this, Q(path))) {
      declined = true;
      return trash.result;
    }
    const ui::WaitCursor wait;
    return fileops::DeleteForGood(path);
  });
  if (deleted) {
    if (!forGood) m_trashed.push_back({path, trashedPath, index});
  } else if (!declined) {
    ui::ShowMessage(this, (forGood ? QStringLiteral("无法删除“%1”: %2。")
                                   : QStringLiteral("无法把“%1”移到回收站: %2。"))
                              .arg(NameOf(path), Q(deleted.text)));
  }
}

void CImageViewerDialog::RemoveFromList() {
  if (m_nIndex < 0 || m_nIndex >= Count()) return;
  const auto at = m_pPaths->begin() + m_nIndex;
  {
    const ui::WaitCursor wait;
    if (m_pLists) m_pLists->RemoveFromSelected(*at);
  }
  m_pPaths->erase(at);
  ShowAfterRemoval();
}

void CImageViewerDialog::AddToList() {
  if (m_nIndex < 0 || m_nIndex >= Count() || !m_pLists) return;
  m_pLists->AddToSelected((*m_pPaths)[static_cast<size_t>(m_nIndex)]);
}

void CImageViewerDialog::UndoDelete() {
  if (m_trashed.empty() || !m_pPaths) return;
  const TrashedFile file = m_trashed.back();
  FileResult restored;
  {
    const ui::WaitCursor wait;
    restored = fileops::RestoreFromTrash(file.trashedPath, file.path);
  }
  if (!restored) {
    // Gone from the trash, or its folder gone: trying again cannot help.
    if (restored.code == FileErrorCode::NotFound) m_trashed.pop_back();
    const HeldSlideShow held(m_bSlideShow);
    ui::ShowMessage(this, QStringLiteral("无法把“%1”从回收站放回原处: %2。")
                              .arg(NameOf(file.path), Q(restored.text)));
    return;
  }
  m_trashed.pop_back();
  const int index = std::min(file.index, Count());
  m_pPaths->insert(m_pPaths->begin() + index, file.path);
  if (m_pLists && Mode() == ViewerMode::FolderList) m_pLists->BackInFolder(file.path);
  m_nIndex = index;
  m_fZoom = 1.0f;
  m_bZoomed = false;
  ShowImage(m_nIndex);
}

// The next picture shows before the file goes (from the last, the first);
// the entry leaves the lists only when the operation succeeded, else the
// file shows again.
FileResult CImageViewerDialog::TakeOutCurrent(const std::function<FileResult()>& operation) {
  const int index = m_nIndex;
  const int count = Count();
  const std::string path = (*m_pPaths)[static_cast<size_t>(index)];
  m_fZoom = 1.0f;
  m_bZoomed = false;
  if (count > 1) ShowImage(index + 1 < count ? index + 1 : 0);
  // The next picture's neighbours include this file: no decode of it may
  // hold it open while it goes.
  m_preloader.Release(path);
  FileResult result = operation();
  if (!result) {
    if (count > 1) ShowImage(index);
    return result;
  }
  m_pPaths->erase(m_pPaths->begin() + index);
  if (m_pLists && Mode() == ViewerMode::FolderList) m_pLists->LeftFolder(path);
  ShowAfterRemoval();
  return result;
}

void CImageViewerDialog::ShowAfterRemoval() {
  if (Count() == 0) {
    CloseEmptyViewer();
    return;
  }
  if (m_nIndex > Count() - 1) m_nIndex = 0;
  m_fZoom = 1.0f;
  m_bZoomed = false;
  ShowImage(m_nIndex);
}

void CImageViewerDialog::CloseEmptyViewer() {
  m_slideTimer.stop();
  m_image.reset();
  m_preloader.SetShown(nullptr);
  m_animation->ReleasePicture();
  m_animation->hide();
  m_bAnimation = m_bOpenError = m_bDecodeError = m_bPannable = false;
  update();
  ui::ShowMessage(this, QStringLiteral("没有可以显示的图像。"));
  reject();
}
