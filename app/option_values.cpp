/*
 * Carries the options between the settings, the dialog's values and the job. ReadStoredOptions and
 * StartOptionValues cover the same settings, so what one run writes the next can read back; an
 * option added to one belongs in the other. JobValues converts text to std::string and indexes to
 * enums, without checking either.
 */
#include "option_values.h"

#include "settings_store.h"

namespace {

int32_t Flag(bool on) { return on ? 1 : 0; }

}  // namespace

// Leaves strStartNumber as it is, since it is not stored.
void ReadStoredOptions(const SettingsStore& store, MainDialogValues& values) {
  using namespace settings;
  values.nFormatType = Read(store, kFormatType);
  values.nQuality = Read(store, kOutputQuality);
  values.strOutDir = Read(store, kOutDir);
  values.bRename = Read(store, kRename) != 0;
  values.strPrefix = Read(store, kRenamePrefix);
  values.strSuffix = Read(store, kRenameSuffix);
  values.bResize = Read(store, kResize) != 0;
  values.nResizeType = Read(store, kResizeType);
  values.nWidth = Read(store, kWidth);
  values.nHeight = Read(store, kHeight);
  values.bSharpen = Read(store, kSharpen) != 0;
  values.bDontEnlarge = Read(store, kDontEnlarge) != 0;
  values.bRotate = Read(store, kRotate) != 0;
  values.nRotateType = Read(store, kRotateType);
  values.bStamp = Read(store, kStamp) != 0;
  values.strStampText = Read(store, kStampText);
}

// Each entry's type must suit its setting: flags become 0 or 1, numbers int32_t, and texts stay
// QString.
std::vector<settings::NamedValue> StartOptionValues(const MainDialogValues& values) {
  using namespace settings;
  return {
      {kResize.name, Flag(values.bResize)},
      {kRotate.name, Flag(values.bRotate)},
      {kStamp.name, Flag(values.bStamp)},
      {kSharpen.name, Flag(values.bSharpen)},
      {kDontEnlarge.name, Flag(values.bDontEnlarge)},
      {kFormatType.name, int32_t{values.nFormatType}},
      {kResizeType.name, int32_t{values.nResizeType}},
      {kWidth.name, int32_t{values.nWidth}},
      {kHeight.name, int32_t{values.nHeight}},
      {kRotateType.name, int32_t{values.nRotateType}},
      {kOutDir.name, values.strOutDir},
      {kStampText.name, values.strStampText},
      {kRenamePrefix.name, values.strPrefix},
      {kRenameSuffix.name, values.strSuffix},
      {kRename.name, Flag(values.bRename)},
      {kOutputQuality.name, int32_t{values.nQuality}},
  };
}

StartDialogValues JobValues(const MainDialogValues& values, const QString& formatText,
                            const LogFont& stampFont, ColorRef stampColour,
                            std::vector<std::string> selectedPaths) {
  StartDialogValues job;
  job.bRenameChecked = values.bRename;
  job.strPrefix = values.strPrefix.toStdString();
  job.strStartNumber = values.strStartNumber.toStdString();
  job.strSuffix = values.strSuffix.toStdString();
  job.bResizeChecked = values.bResize;
  // A plain cast: -1 for no selection passes through as a value outside the named modes. The
  // rotation and format casts below behave alike.
  job.nResizeTypeIndex = static_cast<ResizeMode>(values.nResizeType);
  job.nWidth = values.nWidth;
  job.nHeight = values.nHeight;
  job.bSharpenChecked = values.bSharpen;
  job.bDontEnlargeChecked = values.bDontEnlarge;
  job.bRotateChecked = values.bRotate;
  job.nRotateRadioIndex = static_cast<RotateType>(values.nRotateType);
  job.bStampChecked = values.bStamp;
  job.strStampText = values.strStampText.toStdString();
  job.crStampColor = stampColour;
  // Only the address is kept, so the caller's font must outlive the returned values; a temporary
  // must not be passed.
  job.pStampFont = &stampFont;
  job.nQuality = values.nQuality;
  job.nFormatIndex = static_cast<OutputFormat>(values.nFormatType);
  job.strFormatText = formatText.toStdString();
  // With no destination chosen the field keeps its initial state instead of receiving an empty
  // text.
  if (!values.strOutDir.isEmpty()) job.destination = values.strOutDir.toStdString();
  job.selectedPaths = std::move(selectedPaths);
  return job;
}
