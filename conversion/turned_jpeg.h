#pragma once

#include <cstdint>
#include <string>

#include "codecs/codec.h"
#include "conversion_options.h"
#include "file_conversion.h"
#include "source_file.h"
#include "source_read.h"

// A JPEG written as JPEG with nothing but a turn (the rotation step and the
// upright turn by its orientation tag, which may also cancel out) goes
// through its YCbCr planes (jpeg_planes.h) rather than through a colour
// frame: no colour conversion either way, and 1.5 bytes a pixel held at
// 4:2:0 (3 at 4:4:4, 1 for grey) instead of a 3-byte frame. Grey, 4:4:4 and
// 4:2:0 files take this way where the output's sampling allows
// (HeldSampling); the others keep the way through a frame.

// The sampling a source of this header is planned to be held at, or kOther
// when it is planned through a frame. header as the plan holds it: the
// upright size when the options turn upright, else the stored one.
StoredSampling PlannedJpegPlanes(const ImageHeader& header, const ConversionOptions& options,
                                 uint32_t outputType);

// Prepares the file (a still image, PrepareFile's work) through its planes
// when its header allows; false, with read and file untouched, when it does
// not or its planes cannot be decoded, so that the way through a frame
// decodes it (and fails or warns) as for any other file.
bool PrepareTurnedJpeg(SourceRead& read, const SourceFile& source, const ConversionOptions& options,
                       const std::string& outputFolder, PreparedFile& file);
