#pragma once

#include <string>
#include <vector>

// The names (without folder) of the image files in a folder: regular files,
// hidden ones included, whose names have an image ending
// (ImageTypeFromName), sorted byte-wise, so "B.jpg" comes before "a.jpg".
// Empty when the folder cannot be read.
std::vector<std::string> FolderImageNames(const std::string& folder);
