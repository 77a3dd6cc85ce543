#pragma once

#include <string>
#include <vector>

#include <QString>

#include "build_job.h"
#include "image/dib_types.h"
#include "image/text_info.h"
#include "settings_table.h"

class SettingsStore;

// The options panel's data, as the main dialog exchanges it with its
// controls. The start values are those of a dialog just made; the stored
// values replace them (all but the start number, which is always "1").
struct MainDialogValues {
  int nFormatType = 0;  // format combo 1019, item index
  QString strOutDir;    // destination combo 1023: text of the selected item, empty for none
  int nHeight = 0;
  QString strStampText;
  int nWidth = 0;
  int nRotateType = -1;  // index of the checked rotation radio, -1 none
  bool bRotate = false;
  bool bResize = false;
  bool bStamp = false;
  QString strPrefix;
  int nResizeType = -1;  // resize type combo 1072, item index, -1 none
  bool bRename = false;
  bool bSharpen = false;
  int nQuality = 95;
  QString strSuffix;
  QString strStartNumber = QStringLiteral("1");
  bool bDontEnlarge = false;
};

// Replaces the values by the stored options and "OutDir" (a non-zero check
// value reads as checked).
void ReadStoredOptions(const SettingsStore& store, MainDialogValues& values);

// The option values Start writes, in the order it writes them.
std::vector<settings::NamedValue> StartOptionValues(const MainDialogValues& values);

// The values BuildJob takes: the dialog's data, the format combo's current
// text, the watermark font and colour, and the selected images in order.
StartDialogValues JobValues(const MainDialogValues& values, const QString& formatText,
                            const LogFont& stampFont, ColorRef stampColour,
                            std::vector<std::string> selectedPaths);
