#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the converter must make of a file.
enum class Verdict {
  Converts,  // a valid file (perhaps under another format's extension)
  Fails,     // damaged beyond reading: the open error, nothing written
  Either,    // damaged where a reader may or may not notice
};

struct HostileFile {
  std::string name;  // unique, with an extension
  std::vector<uint8_t> bytes;
  Verdict verdict;
};

// Files made to break a decoder, a few of each kind per format: empty,
// header only, cut at several points, random bytes with the right extension,
// files under another format's extension, bit flips in the header and in the
// data, impossible and absurd dimensions, decompression bombs (a few
// kilobytes claiming gigapixels), a GIF of 10 000 one-pixel frames, a TIFF
// whose strip lies past the end, and a JPEG of thousands of progressive
// scans. The valid sample files they are made from come with them
// (verdict Converts). Deterministic; a few hundred files of at most a few
// hundred kilobytes.
std::vector<HostileFile> MakeHostileCorpus();
