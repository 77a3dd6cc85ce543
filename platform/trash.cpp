#include "trash.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "commit_steps.h"
#include "file_operations.h"
#include "paths.h"

namespace fs = std::filesystem;

namespace fileops {

namespace {

const char* const kNoTrash = "回收站不可用";

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// What the trash keeps beside a trashed file to tell where it came from, or
// an empty path where it keeps nothing of its own.
std::string TrashRecordOf(const std::string& trashedPath) {
#if defined(Q_OS_WIN)
  // $R<id>.ext holds the file, $I<id>.ext where it came from.
  std::string name = paths::FileName(trashedPath);
  if (name.size() < 2 || name.compare(0, 2, "$R") != 0) return {};
  name[1] = 'I';
  return paths::Join(paths::Folder(trashedPath), name);
#elif defined(Q_OS_MACOS)
  (void)trashedPath;
  return {};
#else
  // The freedesktop trash: <trash>/files/<name> and <trash>/info/<name>.trashinfo.
  const std::string files = paths::Folder(trashedPath);
  if (paths::FileName(files) != "files") return {};
  return paths::Join(paths::Join(paths::Folder(files), "info"),
                     paths::FileName(trashedPath) + ".trashinfo");
#endif
}

// Where no trash can be made, Qt 6.4 still "trashes" into "files" and
// "info" below the working folder. The file goes back where it was, and the
// two folders go again when they are left empty.
bool PutBackFromWorkingFolder(const std::string& where, const std::string& path) {
  std::error_code error;
  fs::rename(paths::Native(where), paths::Native(path), error);
  if (error) return false;
  std::error_code ignored;
  fs::remove(paths::Native(TrashRecordOf(where)), ignored);
  fs::remove(paths::Native(paths::Folder(where)), ignored);
  fs::remove(paths::Native(paths::Folder(TrashRecordOf(where))), ignored);
  return true;
}

}  // namespace

TrashResult MoveToTrash(const std::string& path) {
  TrashResult trash;
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
  // The home trash lies in the data folder, which a fresh account may not
  // have yet; Qt makes the trash itself but not the folders above it.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
  QString inTrash;
  if (QFile::moveToTrash(Q(path), &inTrash)) {
    const std::string where = inTrash.toStdString();
    if (!QDir::isRelativePath(inTrash) || !PutBackFromWorkingFolder(where, path)) {
      trash.trashedPath = paths::FromNative(fs::absolute(paths::Native(where)));
      return trash;
    }
    trash.noTrash = true;
    trash.result = FileResult::Failure(FileErrorCode::Other, kNoTrash);
    return trash;
  }
  // The toolkit gives no reason: tell the reasons a delete would share from
  // a volume without a trash.
  if (!paths::Exists(path)) {
    trash.result = FileResult::Failure(FileErrorCode::NotFound);
  } else if (!QFileInfo(Q(paths::ContainingFolder(path))).isWritable()) {
    trash.result = FileResult::Failure(FileErrorCode::NoPermission);
  } else {
    trash.noTrash = true;
    trash.result = FileResult::Failure(FileErrorCode::Other, kNoTrash);
  }
  return trash;
}

FileResult RestoreFromTrash(const std::string& trashedPath, const std::string& originalPath) {
  if (paths::Exists(originalPath))
    return FileResult::Failure(FileErrorCode::Other, "原位置已有同名文件");
  if (!paths::Exists(trashedPath))
    return FileResult::Failure(FileErrorCode::NotFound, "回收站中已没有这个文件");
  FileResult moved = MoveFileReplacing(trashedPath, originalPath);
  if (!moved) return moved;
  // A record left behind would show a second, empty entry in the trash.
  if (const std::string record = TrashRecordOf(trashedPath); !record.empty()) {
    std::error_code ignored;
    fs::remove(paths::Native(record), ignored);
  }
  return moved;
}

FileResult DeleteForGood(const std::string& path) {
  std::error_code error;
  if (!fs::remove(paths::Native(path), error) && !error)
    return FileResult::Failure(FileErrorCode::NotFound);
  if (error) return FileResult::FromError(error);
  return FileResult::FromError(ActiveCommitSteps().SyncFolder(paths::ContainingFolder(path)));
}

}  // namespace fileops
