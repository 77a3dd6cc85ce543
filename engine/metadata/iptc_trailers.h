#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// IPTC that programs append to a file after its image data, as "trailers"
// read back from the end of the file:
//  - FotoStation (FotoWare): records of data, then a 10-byte footer of a
//    16-bit tag (1 for IPTC), the record's 32-bit size with the footer and
//    the signature A1 B2 C3 D4, all big-endian;
//  - AFCP (AXS File Concatenation Protocol): a directory of 12-byte entries
//    (a four-letter name such as "IPTC", a 32-bit size and a 32-bit file
//    offset) behind a 12-byte header, and a 12-byte footer that points back
//    to the header; "AXS!" opens header and footer of a big-endian trailer,
//    "AXS*" of a little-endian one.
struct IptcTrailer {
  const char* kind;  // "FotoStation" or "AFCP"
  size_t at = 0;     // the IPTC data in the file
  size_t size = 0;
};

// The IPTC records of the trailers at the end of the file, last first.
// Damaged trailers end the search.
std::vector<IptcTrailer> FindIptcTrailers(const uint8_t* data, size_t size);
