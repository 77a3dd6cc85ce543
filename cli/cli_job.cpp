/*
 * Builds the dialog values of a command-line run in two layers. BaseDialogValues fills them from a
 * settings store or from the defaults, then ApplyArguments overwrites just what the command line
 * gave, so it must come second. Both write the watermark font into the caller's LogFont and leave
 * a pointer to it in the values, so that object has to outlive them. PolicyFor settles the
 * overwrite question apart from those values.
 */
#include "cli_job.h"

#include <QString>

#include "settings_store.h"
#include "settings_table.h"

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace

StartDialogValues BaseDialogValues(const SettingsStore* store, LogFont& font) {
  namespace s = settings;
  // Without a store every value reads as its default, exactly as on the
  // window's first start.
  const SettingsStore defaults{QString()};
  const SettingsStore& from = store ? *store : defaults;
  StartDialogValues v;
  const int32_t formatIndex = s::Read(from, s::kFormatType);
  // Index 0 and any stored number outside the item list leave the format as StartDialogValues
  // initialises it; the check also keeps the array access in range.
  if (formatIndex > 0 && formatIndex < static_cast<int32_t>(kOutputFormatItems.size())) {
    v.nFormatIndex = static_cast<OutputFormat>(formatIndex);
    v.strFormatText = kOutputFormatItems[static_cast<size_t>(formatIndex)];
  }
  v.nQuality = s::Read(from, s::kOutputQuality);
  v.destination = Utf8(s::Read(from, s::kOutDir));
  v.bRenameChecked = s::Read(from, s::kRename) != 0;
  v.strPrefix = Utf8(s::Read(from, s::kRenamePrefix));
  v.strSuffix = Utf8(s::Read(from, s::kRenameSuffix));
  v.strStartNumber = std::to_string(1);  // never stored: every start begins at 1
  v.bResizeChecked = s::Read(from, s::kResize) != 0;
  v.nResizeTypeIndex = static_cast<ResizeMode>(s::Read(from, s::kResizeType));
  v.nWidth = s::Read(from, s::kWidth);
  v.nHeight = s::Read(from, s::kHeight);
  v.bSharpenChecked = s::Read(from, s::kSharpen) != 0;
  v.bDontEnlargeChecked = s::Read(from, s::kDontEnlarge) != 0;
  v.bRotateChecked = s::Read(from, s::kRotate) != 0;
  v.nRotateRadioIndex = static_cast<RotateType>(s::Read(from, s::kRotateType));
  v.bStampChecked = s::Read(from, s::kStamp) != 0;
  v.strStampText = Utf8(s::Read(from, s::kStampText));
  v.crStampColor = s::ReadWatermarkColour(from);
  font = s::ReadWatermarkFont(from, LogFont{});
  v.pStampFont = &font;
  v.bKeepMetadata = s::Read(from, s::kKeepMetadata) != 0;
  return v;
}

void ApplyArguments(const CliArguments& a, std::vector<std::string> sources, StartDialogValues& v,
                    LogFont& font) {
  if (a.format) {
    // Reset first, since a saved format may already be in v: an empty a.format matches no item and
    // so ends as Keep.
    v.nFormatIndex = OutputFormat::Keep;
    v.strFormatText.clear();
    for (size_t i = 1; i < kOutputFormatItems.size(); ++i)
      if (*a.format == kOutputFormatItems[i]) {
        v.nFormatIndex = static_cast<OutputFormat>(i);
        v.strFormatText = kOutputFormatItems[i];
      }
  }
  if (a.quality) v.nQuality = *a.quality;
  if (a.outDir) v.destination = *a.outDir;
  // A flag not given leaves the saved choice as it is, since false here also means not asked for.
  if (a.rename) v.bRenameChecked = true;
  if (a.prefix) v.strPrefix = *a.prefix;
  if (a.startNumber) v.strStartNumber = std::to_string(*a.startNumber);
  if (a.suffix) v.strSuffix = *a.suffix;
  // Naming a mode also turns resizing on; --width or --height alone only changes the size held in
  // v.
  if (a.resizeMode) {
    v.bResizeChecked = true;
    v.nResizeTypeIndex = *a.resizeMode;
  }
  if (a.width) v.nWidth = *a.width;
  if (a.height) v.nHeight = *a.height;
  if (a.sharpen) v.bSharpenChecked = true;
  if (a.noEnlarge) v.bDontEnlargeChecked = true;
  if (a.rotateType) {
    v.bRotateChecked = true;
    v.nRotateRadioIndex = *a.rotateType;
  }
  if (a.stampText) {
    v.bStampChecked = true;
    v.strStampText = *a.stampText;
  }
  if (a.stampFont) font.lfFaceName = *a.stampFont;
  // A negative lfHeight means character height, not cell height, so --stamp-size 24 becomes -24.
  if (a.stampSize) font.lfHeight = -*a.stampSize;
  if (a.stampBold) font.lfWeight = 700;
  if (a.stampItalic) font.lfItalic = 1;
  if (a.stampColor) v.crStampColor = *a.stampColor;
  v.pStampFont = &font;
  if (a.stripMetadata) v.bKeepMetadata = false;
  if (a.noAutoOrient) v.bAutoOrient = false;
  v.selectedPaths = std::move(sources);
}

OverwritePolicy PolicyFor(const CliArguments& args, bool stdinIsTerminal) {
  return args.onExists.value_or(stdinIsTerminal ? OverwritePolicy::Ask
                                                : OverwritePolicy::AutoRename);
}
