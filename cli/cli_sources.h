#pragma once

#include <string>
#include <vector>

// The source list of a run, from the command line's FILE and FOLDER
// arguments in their order: a file (or a path that does not exist, so the
// run reports it) stands for itself; a folder adds its image files, chosen by
// their name endings and sorted by byte order, at its place, and with
// recursive also those of its subfolders (each folder's files first, then
// its subfolders in byte order).
std::vector<std::string> ExpandSources(const std::vector<std::string>& inputs, bool recursive);
