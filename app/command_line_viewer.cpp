/*
 * Turns the program's arguments into a list of pictures and runs the viewer on it. ImagesToView
 * parts usable files from problem texts, and AddFolderOf widens a lone file to its folder.
 * RunCommandLineViewer reports the problems before it hands the paths to the runner.
 */
#include "command_line_viewer.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "folder_image_names.h"
#include "message_box.h"
#include "paths.h"

namespace {

// Why an argument cannot be shown; empty when it can.
QString Problem(const QFileInfo& file) {
  // Tested first because a missing file also fails isFile() and would get the wrong message.
  if (!file.exists()) return QStringLiteral("找不到文件“%1”。").arg(file.filePath());
  if (file.isDir()) return QStringLiteral("“%1”是一个文件夹。").arg(file.filePath());
  if (!file.isFile()) return QStringLiteral("“%1”不是文件。").arg(file.filePath());
  if (!file.isReadable()) return QStringLiteral("无法读取文件“%1”。").arg(file.filePath());
  return {};
}

// Every image of the file's folder, the file among them even when its name
// has no image ending (the engine tells a format by its bytes).
void AddFolderOf(const std::string& path, CommandLineImages& images) {
  const std::string folder = paths::ContainingFolder(path);
  const std::string name = paths::FileName(path);
  std::vector<std::string> names = FolderImageNames(folder);
  // The search needs names in byte order. With "a.jpg" and "c.jpg" listed and "b" as the file, the
  // place is index 1; insert() returns a new iterator there, since the old one is no longer valid.
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) at = names.insert(at, name);
  images.startIndex = static_cast<int>(at - names.begin());
  for (const std::string& each : names) images.paths.push_back(paths::Join(folder, each));
}

}  // namespace

bool ArgumentsOpenViewer(const QStringList& arguments) {
  // A path that does not exist is no folder either, so it counts here and ends in a problem
  // message.
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const QString& argument) { return !QFileInfo(argument).isDir(); });
}

CommandLineImages ImagesToView(const QStringList& arguments) {
  CommandLineImages images;
  std::vector<std::string> files;
  for (const QString& argument : arguments) {
    const QFileInfo file(argument);
    const QString problem = Problem(file);
    if (problem.isEmpty())
      files.push_back(QDir::cleanPath(file.absoluteFilePath()).toStdString());
    else
      images.problems.append(problem);
  }
  // Both counts matter: of two arguments with one unusable, the other is shown without the rest of
  // its folder.
  if (arguments.size() == 1 && files.size() == 1)
    AddFolderOf(files.front(), images);
  else
    images.paths = std::move(files);
  return images;
}

int RunCommandLineViewer(SettingsStore& store, const QStringList& arguments,
                         const ViewerRunner& run) {
  CommandLineImages images = ImagesToView(arguments);
  if (!images.problems.isEmpty()) ui::ShowMessage(nullptr, images.problems.join(QLatin1Char('\n')));
  if (images.paths.empty()) return 1;
  ViewerRequest request = ViewerRequest::Folder(images.paths, images.startIndex);
  request.withoutMainWindow = true;
  run(store, request);
  return 0;
}
