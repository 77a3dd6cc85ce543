#include "preview_options.h"

ConversionOptions PreviewOptions(const MainDialogValues& values, const QString& formatText,
                                 const LogFont* stampFont, ColorRef stampColour) {
  ConversionOptions options;
  options.SetResize(values.bResize);
  options.SetRotate(values.bRotate);
  options.SetStamp(values.bStamp);
  if (values.nFormatType != kOutputKeep) options.szFormat = formatText.toLower().toStdString();
  if (values.bResize) {
    options.nResizeType = values.nResizeType;
    options.nWidth = values.nWidth;
    options.nHeight = values.nHeight;
  }
  if (values.bRotate) options.nRotateType = values.nRotateType;
  if (values.bStamp) {
    options.szStampText = values.strStampText.toStdString();
    options.crStampColor = stampColour;
    options.pStampFont = stampFont;
  }
  return options;
}
