#pragma once

#include <string>
#include <vector>

// The source list of a run, from the command line's FILE and FOLDER
// arguments in their order: a file (or a path that does not exist, so the
// run reports it) stands for itself; a folder adds its image files, chosen by
// their name endings and sorted by byte order, at its place, and with
// recursive also those of its subfolders (each folder's files first, then
// its subfolders in byte order, depth first). Names are kept byte for byte,
// whether or not they are valid UTF-8.
//
// A folder reached twice within one argument's tree (a symbolic link to a
// folder above it or beside it) is walked once, so links that loop end.
struct SourceList {
  std::vector<std::string> paths;
  // Per path, where its output goes below the destination to mirror the
  // tree, as "cp -r" does: with recursive, the folder argument's own name
  // and the subfolders under it ("x", "x/deep"); empty for files given as
  // arguments and for folders walked without recursive.
  std::vector<std::string> mirrorFolders;
  // One line for each folder that could not be read, with the reason; a
  // folder reached by several arguments is reported once.
  std::vector<std::string> unreadableFolders;
};

SourceList ExpandSources(const std::vector<std::string>& inputs, bool recursive);
