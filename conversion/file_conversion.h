#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "conversion_options.h"
#include "file_failure.h"
#include "file_result.h"
#include "file_warnings.h"
#include "metadata/metadata_report.h"
#include "preparation_plan.h"
#include "source_file.h"

// How an output file comes about.
enum class ProduceKind {
  Copy,        // nothing changes the pixels and the format stays: copy the bytes
  Animation,   // a multi-frame GIF or WebP written as GIF or WebP: every frame converted
  StillImage,  // decoded, transformed, prepared and encoded again
};

// The work on one source that the user does not see: decode, transform,
// prepare and encode, for the output format that the options and the
// source's extension give, into a hidden temporary in the output's folder
// (outputFolder), made durable but not yet named. Safe to run on any thread,
// for any number of files at once; the worker's ordered stage does
// everything the user sees (logging, naming, conflicts, renaming the
// temporary into place) from the result, and nothing encoded waits in
// memory.
struct PreparedFile {
  uint32_t sourceType = 0;
  uint32_t outputType = 0;
  ProduceKind kind = ProduceKind::StillImage;
  FileFailure failure = FileFailure::None;
  FileWarnings warnings;
  int statusSteps = 0;  // progress steps of the frame loop of an animation
  SealedFile output;    // the encoded output, when failure is None (not for a copy)
  // With failure Encode: why the temporary could not be written, or
  // Success when the encoder itself gave up.
  FileResult writeFailure;
  MetadataReport metadata;  // what became of the source's metadata (still images)
};

PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options,
                         const std::string& outputFolder, const PreparationPlan& plan);
// The same, planned here.
PreparedFile PrepareFile(const SourceFile& source, const ConversionOptions& options,
                         const std::string& outputFolder);
