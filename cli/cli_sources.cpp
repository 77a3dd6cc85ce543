#include "cli_sources.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

#include "codecs/format_names.h"
#include "paths.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// The name a folder argument is mirrored under: its last component, also
// for "x/", "." or ".." (the folder's real name); empty for the root.
std::string MirrorName(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(paths::Native(folder), ec).lexically_normal();
  if (ec) p = paths::Native(folder).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();
  return paths::FromNative(p.filename());
}

// What identifies a folder however it is reached.
struct FolderId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator<(const FolderId& a, const FolderId& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
  }
};

// False where the platform does not tell.
bool IdentifyFolder(const std::string& folder, FolderId& id) {
#ifdef _WIN32
  (void)folder;
  (void)id;
  return false;
#else
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  id = FolderId{static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino)};
  return true;
#endif
}

// Walks one folder argument depth first without recursion, so that neither
// a deep tree nor a loop of links can exhaust the stack.
class FolderWalk {
 public:
  // reported: the unreadable folders already reported by earlier walks.
  FolderWalk(SourceList& out, bool recursive, std::set<FolderId>& reported)
      : m_out(out), m_recursive(recursive), m_reported(reported) {}

  void Walk(const std::string& root) {
    const std::string mirrorRoot = m_recursive ? MirrorName(root) : std::string();
    std::vector<std::pair<std::string, std::string>> pending = {{root, mirrorRoot}};
    while (!pending.empty()) {
      auto [folder, mirror] = std::move(pending.back());
      pending.pop_back();
      if (!FirstVisit(folder) && folder != root) continue;
      std::vector<std::string> files, folders;
      List(folder, files, folders);
      for (const std::string& f : files) {
        m_out.paths.push_back(paths::Join(folder, f));
        m_out.mirrorFolders.push_back(mirror);
      }
      // Last pushed is walked first: subfolders in byte order.
      for (auto f = folders.rbegin(); f != folders.rend(); ++f)
        pending.emplace_back(paths::Join(folder, *f), paths::Join(mirror, *f));
    }
  }

 private:
  // Where a folder cannot be identified, links to folders are not followed.
  bool FirstVisit(const std::string& folder) {
    FolderId id;
    if (IdentifyFolder(folder, id)) return m_visited.insert(id).second;
    std::error_code ec;
    return !fs::is_symlink(paths::Native(folder), ec);
  }

  bool FirstReport(const std::string& folder) {
    FolderId id;
    return !IdentifyFolder(folder, id) || m_reported.insert(id).second;
  }

  void List(const std::string& folder, std::vector<std::string>& files,
            std::vector<std::string>& folders) {
    std::error_code ec;
    fs::directory_iterator it(paths::Native(folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      const std::string name = paths::FromNative(it->path().filename());
      std::error_code typeError;
      if (it->is_directory(typeError)) {
        if (m_recursive) folders.push_back(name);
      } else if (ImageTypeFromName(name) != kFormatUnknown) {
        files.push_back(name);
      }
    }
    if (ec && FirstReport(folder)) m_out.unreadableFolders.push_back(folder + ": " + ec.message());
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
  }

  SourceList& m_out;
  const bool m_recursive;
  std::set<FolderId> m_visited;  // within this argument's tree
  std::set<FolderId>& m_reported;
};

}  // namespace

SourceList ExpandSources(const std::vector<std::string>& inputs, bool recursive) {
  SourceList sources;
  std::set<FolderId> reported;
  for (const std::string& input : inputs) {
    if (paths::IsDirectory(input)) {
      FolderWalk(sources, recursive, reported).Walk(paths::StripTrailingSeparators(input));
    } else {
      sources.paths.push_back(input);
      sources.mirrorFolders.emplace_back();
    }
  }
  return sources;
}
