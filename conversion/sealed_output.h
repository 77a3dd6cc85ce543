#pragma once

#include <string>
#include <utility>

#include "file_conversion.h"
#include "io/cx_atomic_file.h"
#include "paths.h"
#include "source_file.h"

// Writes an output through write(CxFile&) into a temporary in the output
// folder (named after the source until the ordered stage names it) and
// seals it; file gets the sealed output, or the failure and its reason.
template <typename Write>
void WriteOutput(const std::string& outputFolder, const SourceFile& source, PreparedFile& file,
                 Write&& write) {
  AtomicFileWriter writer(paths::Join(outputFolder, source.name));
  file.writeFailure = writer.Open();
  if (file.writeFailure) {
    CxAtomicFile stream(writer);
    if (std::forward<Write>(write)(stream))
      file.writeFailure = writer.Seal(file.output);
    else  // a stream that refused bytes says why; otherwise the encoder gave up
      file.writeFailure = writer.Status();
  }
  if (file.output.Empty()) file.failure = FileFailure::Encode;
}
