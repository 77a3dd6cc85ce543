#pragma once

#include <cstdint>
#include <string>

#include "codecs/codec.h"
#include "conversion_options.h"
#include "file_conversion.h"
#include "preparation_plan.h"
#include "source_file.h"
#include "source_read.h"

// A still image that keeps its shape (no turn, no sharpening, no
// watermark) is converted a band of rows at a time: the decoder's rows,
// resampled row by row when it is resized, go straight into a writer that
// takes rows, so the file holds a window of rows rather than a frame
// (decoder rows -> ResampledRows -> writer). The output is the one the
// frame path writes, byte for byte, and the source's metadata travels as
// there.

// Whether the plan streams a file of this header into outputType: a
// decoder that delivers rows, one frame, no turn (neither the rotation step
// nor an upright turn by the orientation tag), no step on the whole frame,
// a writer that takes rows. A grey picture that is resized stays on the
// frame path: its grey profile would need the frame's colours converted.
bool StreamsStillImage(const ImageHeader& header, const ConversionOptions& options,
                       uint32_t outputType);

// What became of a file offered to StreamStillImage.
enum class StreamOutcome {
  Done,      // converted, or failed with its reason in the file
  Declined,  // the decoded facts need the frame after all: nothing done
};

// Converts the file read by read into a temporary in outputFolder, as
// PrepareFile's still image path does. Declines, having written nothing
// and reported nothing, when the decoder refuses the file (the frame path
// then reports it as ever) or when a step before the writer would change
// the pixels' layout or colours (flattening, raising the depth, converting
// the colour profile). A decoder that fails part way fails the file as
// unreadable, and its temporary is discarded.
StreamOutcome StreamStillImage(const SourceRead& read, const SourceFile& source,
                               const ConversionOptions& options, const std::string& outputFolder,
                               const PreparationPlan& plan, PreparedFile& file);
