#pragma once

#include <string>
#include <vector>

#include "conversion_job.h"

// Creates a folder and its missing parents; empty when the folder is there
// afterwards, else the reason it is not ("Permission denied", ...).
std::string CreateFolder(const std::string& folder);

// Sends each source's output to the job's destination folder joined with
// the source's mirror folder (SourceList::mirrorFolders, one per source);
// leaves the job alone when it has no destination or nothing is mirrored.
void MirrorSourceTrees(ConversionJob& job, const std::vector<std::string>& mirrorFolders);

// Creates the folders the job's outputs go to, each once; one line per
// folder that could not be created, with the reason. The files meant for
// such a folder then fail to save, as into any folder that cannot be written.
std::vector<std::string> CreateOutputFolders(const ConversionJob& job);
