/*
 * Starts from a default ConversionOptions, copies the three step flags, then fills a step's own
 * fields only under its flag, so a step that is off keeps the defaults. The index decides whether
 * there is a format; its name comes from formatText.
 */
#include "preview_options.h"

ConversionOptions PreviewOptions(const MainDialogValues& values, const QString& formatText,
                                 const LogFont* stampFont, ColorRef stampColour) {
  ConversionOptions options;
  options.SetResize(values.bResize);
  options.SetRotate(values.bRotate);
  options.SetStamp(values.bStamp);
  if (static_cast<OutputFormat>(values.nFormatType) != OutputFormat::Keep)
    options.szFormat = formatText.toLower().toStdString();
  if (values.bResize) {
    options.nResizeType = static_cast<ResizeMode>(values.nResizeType);
    options.nWidth = values.nWidth;
    options.nHeight = values.nHeight;
  }
  if (values.bRotate) options.nRotateType = static_cast<RotateType>(values.nRotateType);
  if (values.bStamp) {
    options.szStampText = values.strStampText.toStdString();
    options.crStampColor = stampColour;
    // Only the pointer is stored here, not the font's data.
    options.pStampFont = stampFont;
  }
  return options;
}
