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
// resampled row by row when it is resized and prepared a band at a time
// where the output needs it (PreparedRows: put over white, raised to 24
// bits, its colours converted), go straight into a writer that takes rows
// (decoder rows -> ResampledRows -> PreparedRows -> writer). The file then
// holds a window of rows rather than a frame. The output is the one the
// frame path writes, byte for byte, and the source's metadata travels as
// there. (The writers that take rows all hold colour profiles, so no
// source's colours are matched to a format without them; and no streamed
// file is a palette picture with alpha bound for PNG, whose writer reads
// such rows twice: a PNG that is not resized and stays PNG is copied.)

// Whether the plan streams a file of this header into outputType: a
// decoder that delivers rows (at the scale a resize asks for), one frame, no turn (neither the
// rotation step nor an upright turn by the orientation tag), no step on the whole frame, a writer
// that takes rows.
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
// then reports it as ever) or memory for the rows runs out. A decoder that
// fails part way fails the file as unreadable, and its temporary is
// discarded.
StreamOutcome StreamStillImage(const SourceRead& read, const SourceFile& source,
                               const ConversionOptions& options, const std::string& outputFolder,
                               const PreparationPlan& plan, PreparedFile& file);
