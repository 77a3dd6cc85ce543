/*
 * Turns the dialog's values into a conversion job. The details of a group are copied only when its
 * box is checked, so text left behind in an unchecked group does not reach the run. The job keeps
 * the address of results, which has to outlive it.
 */
#include "build_job.h"

#include <cstdint>
#include <limits>

int32_t LeadingNumber(const std::string& text) {
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value far below the 64-bit range however long the text is:
    // "2147483648" returns 2147483647 at its last digit.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

ConversionJob BuildJob(const StartDialogValues& values, std::vector<std::string>& results) {
  ConversionJob job;
  ConversionOptions& o = job.options;

  o.SetRename(values.bRenameChecked);
  if (o.bRename()) {
    o.szPrefix = values.strPrefix;
    o.szSuffix = values.strSuffix;
    o.nStartNumber = LeadingNumber(values.strStartNumber);
  }

  // Sharpening and "do not enlarge" belong to resizing: off without it.
  o.SetResize(values.bResizeChecked);
  if (o.bResize()) {
    o.nResizeType = values.nResizeTypeIndex;
    o.nWidth = values.nWidth;
    o.nHeight = values.nHeight;
    o.bSharpen = values.bSharpenChecked;
    o.bDontEnlarge = values.bDontEnlargeChecked;
  }

  o.SetRotate(values.bRotateChecked);
  if (o.bRotate()) o.nRotateType = values.nRotateRadioIndex;

  o.SetStamp(values.bStampChecked);
  if (o.bStamp()) {
    o.szStampText = values.strStampText;
    o.crStampColor = values.crStampColor;
    o.pStampFont = values.pStampFont;
  }

  o.nQuality = values.nQuality;
  o.bKeepMetadata = values.bKeepMetadata;
  o.bAutoOrient = values.bAutoOrient;
  o.szFormat = values.nFormatIndex == OutputFormat::Keep ? std::string() : values.strFormatText;
  // With nothing selected or the source folder item, szOutDir keeps its initial value.
  if (values.destination && *values.destination != kSourceFolderItem)
    o.szOutDir = *values.destination;

  job.sources = values.selectedPaths;
  o.nOverwrite = OverwritePolicy::Ask;

  results.clear();
  job.pResults = &results;
  return job;
}
