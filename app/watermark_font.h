#pragma once

#include "image/dib_types.h"
#include "image/text_info.h"

class QWidget;
class SettingsStore;

// The font button: the font dialog with effects opens on the watermark font
// and colour; on OK both take the choice and all twelve font and colour
// values are stored at once, independently of Start. True on OK; on cancel
// nothing changes.
bool ChooseWatermarkFont(QWidget* parent, LogFont& font, ColorRef& colour, SettingsStore& store);
