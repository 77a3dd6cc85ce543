/*
 * Decides where a run's outputs go and makes those folders ready. MirrorSourceTrees gives each
 * source its own folder in job.outputFolders; CreateOutputFolders reads that list, so it has to
 * run afterwards. A folder that cannot be made is reported as text and does not stop the others.
 */
#include "cli_destination.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "paths.h"

namespace fs = std::filesystem;

std::string CreateFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(paths::Native(folder), ec);
  // Another process (a shard beside this one) may have made it meanwhile.
  if (paths::IsDirectory(folder)) return {};
  // A file where the folder should be says more as this than as "File exists".
  if (!ec || ec == std::errc::file_exists) ec = std::make_error_code(std::errc::not_a_directory);
  return ec.message();
}

void MirrorSourceTrees(ConversionJob& job, const std::vector<std::string>& mirrorFolders) {
  const std::string& destination = job.options.szOutDir;
  const bool mirrored = std::any_of(mirrorFolders.begin(), mirrorFolders.end(),
                                    [](const std::string& m) { return !m.empty(); });
  if (destination.empty() || !mirrored) return;
  // Rebuilt with one entry per mirror folder, in the same order, so that its indices match the
  // sources; unmirrored ones get the plain destination.
  job.outputFolders.clear();
  job.outputFolders.reserve(mirrorFolders.size());
  for (const std::string& mirror : mirrorFolders)
    job.outputFolders.push_back(mirror.empty() ? destination : paths::Join(destination, mirror));
}

std::vector<std::string> CreateOutputFolders(const ConversionJob& job) {
  // The set drops duplicates, since many sources can share one folder.
  std::set<std::string> folders(job.outputFolders.begin(), job.outputFolders.end());
  if (!job.options.szOutDir.empty()) folders.insert(job.options.szOutDir);
  std::vector<std::string> failures;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (const std::string why = CreateFolder(folder); !why.empty())
      failures.push_back(folder + ": " + why);
  }
  return failures;
}
