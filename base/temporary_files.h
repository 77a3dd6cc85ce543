#pragma once

#include <cstddef>
#include <string>

// The temporaries that AtomicFileWriter writes beside their targets, and the
// clean-up of those a killed process left behind. Paths are UTF-8.
//
// A temporary is named "." + the target's name + ".qvtmp-" + a tag of this
// machine + "-" + the process id + "-" + a stamp of the process + "-" + a
// number. It is hidden, and it ends in a digit, so no file-name pattern of
// an image format (those end in a format's letters) takes it for an image.
// The tag, id and stamp tell a later process whether its writer is
// still alive.

// A fresh temporary path beside the target, unique within this process.
std::string TemporaryPathFor(const std::string& targetPath);

// True when a file name is a temporary of this machine whose process has
// ended. Temporaries of live processes, of other machines (a shared folder)
// and other names are not stale.
bool IsStaleTemporary(const std::string& fileName);

// Removes the stale temporaries of a folder; returns how many went.
size_t RemoveStaleTemporaries(const std::string& folder);

// RemoveStaleTemporaries on the first write into a folder in this process,
// and again after a minute, for a process that lives through many runs.
// Any thread may call it.
void RemoveStaleTemporariesWhenDue(const std::string& folder);
