#pragma once

#include <cstddef>
#include <string>

#include "metadata/metadata_report.h"

struct MetadataUpdate;

// The XMP packet of an output, made from the source's. The orientation and
// size fields are patched where they stand as text and the rest of the
// packet is left as it was. A packet exiv2's XMP toolkit accepts is checked
// against it (every property as the toolkit reads the source, with the new
// values), and rewritten by the toolkit only when the text could not be
// patched; a packet the toolkit refuses (a duplicate property, say) but that
// is well-formed XML goes as patched text. One that is not XML is dropped,
// and so is one larger than limit bytes even without its padding. Runs
// under the exiv2 lock; the note says what happened.
std::string PrepareXmpPacket(const std::string& source, const MetadataUpdate& update, size_t limit,
                             MetadataReport& report);
