#pragma once

#include <cstdint>
#include <string>

#include "conversion_job.h"
#include "conversion_options.h"
#include "file_result.h"
#include "source_file.h"

// Paths are UTF-8; separators follow the paths module (on POSIX only "/").

// The text after the last "." of the whole path; empty when there is none.
std::string GetExtension(const std::string& path);

// True when a directory entry exists at the path.
bool FileExists(const std::string& path);

// The format the source is written in: the options' format when it is set and
// differs (ignoring case) from the source's extension, else the source's own.
// MakeOutputName gives the job the same type.
uint32_t OutputFormatType(const ConversionOptions& options, const SourceFile& source);

// The output path of a source: destination folder (or the source's folder),
// the name (kept, or prefix + running number or name + suffix) and the
// extension of the output format. Sets job.nOutputType when the format
// changes, and advances job.options.nStartNumber when a number is used.
// count (the number of files of the run) sets the zero padding of numbers.
// outDir stands for the options' destination folder (empty: the source's).
std::string MakeOutputName(ConversionJob& job, const SourceFile& source, size_t count,
                           const std::string& outDir);
inline std::string MakeOutputName(ConversionJob& job, const SourceFile& source, size_t count) {
  return MakeOutputName(job, source, count, job.options.szOutDir);
}

// A path that does not exist yet: name_001.ext, name_002.ext, ...; a name
// that already ends in "_" and three digits continues from that number.
std::string MakeAutoRename(const std::string& path);

// Copies a file, replacing an existing output; a failure (nothing copied)
// carries its reason.
FileResult ShellCopyFile(const std::string& sourcePath, const std::string& outputPath);
