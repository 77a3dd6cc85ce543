#pragma once

#include <cstdint>
#include <string>

#include "log_font.h"

// Width in pixels of one line of text drawn with the font, as DrawStringEx
// draws it (so measuring and drawing agree).
int32_t MeasureTextWidth(const LogFont& font, const std::string& text);
