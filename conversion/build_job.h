#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversion_job.h"
#include "image/dib_types.h"
#include "image/text_info.h"

// The main dialog's values that Start turns into a job, as read from its
// controls after validation.
struct StartDialogValues {
  bool bRenameChecked = false;  // "重命名"
  std::string strPrefix;
  std::string strStartNumber;  // read as its leading decimal digits
  std::string strSuffix;

  bool bResizeChecked = false;  // "调整大小"
  ResizeMode nResizeTypeIndex = ResizeMode::FitWithin;
  int nWidth = 0;
  int nHeight = 0;
  bool bSharpenChecked = false;      // "锐化"
  bool bDontEnlargeChecked = false;  // "禁止放大"

  bool bRotateChecked = false;  // "旋转图像"
  RotateType nRotateRadioIndex = RotateType::None;

  bool bStampChecked = false;  // "水印"
  std::string strStampText;
  ColorRef crStampColor = 0;
  const LogFont* pStampFont = nullptr;  // the dialog's font, alive for the run

  int nQuality = 0;  // "JPEG，TIFF 品质"

  OutputFormat nFormatIndex = OutputFormat::Keep;
  std::string strFormatText;  // the format combo's current text

  // Text of the selected destination item; none when nothing is selected.
  std::optional<std::string> destination;

  // Full paths of the selected images list, in list order.
  std::vector<std::string> selectedPaths;

  // Not controls: the "KeepMetadata" setting, read at each Start, and whether
  // photos are turned upright by their orientation tag (always in the
  // window; the command line can turn it off).
  bool bKeepMetadata = true;
  bool bAutoOrient = true;
};

// The destination item that stands for "each source's own folder".
inline constexpr const char* kSourceFolderItem = "源目录";

// Reads the leading decimal digits of a text ("12ab" gives 12); a text that
// does not start with a digit gives 0, a number too large saturates.
int32_t LeadingNumber(const std::string& text);

// Fills a job from the dialog's values. Empties results and lets the job
// refer to it; the overwrite policy starts as Ask.
ConversionJob BuildJob(const StartDialogValues& values, std::vector<std::string>& results);
