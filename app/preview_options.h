#pragma once

#include <QString>

#include "conversion_options.h"
#include "option_values.h"

// The options Preview applies to the selected images, from the values the
// dialog's data exchange read: the resize, rotation and watermark flags, the
// output format in lower case (empty for "保持原始格式"), and each step's
// values only when its flag is set. Renaming, the destination, sharpening,
// "禁止放大" and the quality do not show in a preview. The font must outlive
// the viewer.
ConversionOptions PreviewOptions(const MainDialogValues& values, const QString& formatText,
                                 const LogFont* stampFont, ColorRef stampColour);
