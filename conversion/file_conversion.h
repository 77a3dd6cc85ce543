#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion_options.h"
#include "file_failure.h"
#include "metadata/metadata_report.h"
#include "file_warnings.h"
#include "source_file.h"

// How an output file comes about.
enum class ProduceKind {
  Copy,        // nothing changes the pixels and the format stays: copy the bytes
  Animation,   // a multi-frame GIF or WebP written as GIF or WebP: every frame converted
  StillImage,  // decoded, transformed, prepared and encoded again
};

// The work on one source that touches nothing outside itself: decode,
// transform, prepare and encode into memory for the output format that the
// options and the source's extension give. Safe to run on any thread, for any
// number of files at once; the worker's ordered stage does everything the
// user sees (logging, naming, conflicts, writing) from the result.
struct PreparedFile {
  uint32_t sourceType = 0;
  uint32_t outputType = 0;
  ProduceKind kind = ProduceKind::StillImage;
  FileFailure failure = FileFailure::None;
  FileWarnings warnings;
  int statusSteps = 0;         // progress steps of the frame loop of an animation
  std::vector<uint8_t> bytes;  // the encoded output (not for a copy)
  MetadataReport metadata;     // what became of the source's metadata (still images)
};

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options);
