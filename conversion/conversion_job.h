#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion_options.h"

// One conversion run: the options, the sources in order, and the list that
// collects the written files.
//
// The job belongs to the run from its start to its end: the worker copies
// the options and the sources when it starts, and while it runs it alone
// writes options.nStartNumber (the running number), nOutputType and
// strSummary. The owner reads strSummary once the run has reported its end.
struct ConversionJob {
  ConversionOptions options;
  std::vector<std::string> sources;
  // Per source, the folder its output goes to instead of options.szOutDir
  // (the command line mirrors folder trees); empty: every source uses
  // szOutDir. Empty entries use szOutDir too.
  std::vector<std::string> outputFolders;
  // The number of files the running numbers are padded for; 0: the number of
  // sources. A part of a larger list names its files as the whole list would.
  size_t nNamingCount = 0;
  // The memory the files prepared at once may hold, in bytes (memory_budget.h);
  // 0: DefaultMemoryBudget().
  uint64_t nMemoryBudget = 0;
  // The caller's list of written files (not owned); the worker's owner appends
  // to it from AddResult. May be null when nobody keeps the results.
  std::vector<std::string>* pResults = nullptr;
  // Output format of the file in progress.
  uint32_t nOutputType = kFormatUnknown;
  // The summary line, set when the run ends normally.
  std::string strSummary;
};
