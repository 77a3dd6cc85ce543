#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_shard.h"
#include "option_enums.h"

// What the command line asked for. Option values the user did not give are
// empty optionals, so that they can be laid over either the defaults or the
// options the window saved (--settings).
struct CliArguments {
  std::optional<std::string> format;  // "" keeps each file's format, else "JPG", "BMP", ...
  std::optional<int> quality;
  std::optional<std::string> outDir;
  bool rename = false;
  std::optional<std::string> prefix;
  std::optional<int> startNumber;
  std::optional<std::string> suffix;
  std::optional<ResizeMode> resizeMode;  // "fit", "width", "height", "exact"
  std::optional<int> width;
  std::optional<int> height;
  bool sharpen = false;
  bool noEnlarge = false;
  std::optional<RotateType> rotateType;  // "-90", "90", "180"
  std::optional<std::string> stampText;
  std::optional<std::string> stampFont;
  std::optional<int> stampSize;        // character height in pixels
  std::optional<unsigned> stampColor;  // 0x00BBGGRR
  bool stampBold = false;
  bool stampItalic = false;
  std::optional<OverwritePolicy> onExists;  // "ask", "rename", "overwrite"
  bool stripMetadata = false;               // no EXIF, IPTC or XMP in the outputs
  bool noAutoOrient = false;                // pixels as stored, not turned upright
  bool recursive = false;
  bool keepDates = false;      // outputs get their sources' modification times
  std::optional<Shard> shard;  // "K/N": only that part of the file list
  std::optional<int> jobs;
  std::optional<int> memoryBudgetMiB;  // the run's memory budget, in MiB
  bool quiet = false;
  bool verbose = false;  // also what became of each file's metadata
  bool useSettings = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> inputs;
};

struct CliParseResult {
  bool ok = false;
  std::string error;  // one line, for a usage error
  CliArguments args;
};

// Parses the arguments after the program name. "--" ends the options.
CliParseResult ParseCliArguments(const std::vector<std::string>& argv);

// The usage text printed by --help.
std::string CliUsage();
