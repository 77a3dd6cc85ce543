#pragma once

#include <string>

#include "colour_ref.h"
#include "log_font.h"

// The text record given to CxImage::DrawStringEx.
struct tagCxTextInfo {
  std::string text;  // UTF-8, one line
  LogFont lfont;
  ColorRef fcolor = 0;  // text colour, 0x00BBGGRR
  bool smooth = true;   // antialiased glyph edges
  bool opaque = false;  // fill a background box behind the text
  ColorRef bcolor = 0xFFFFFF;
};
using CxTextInfo = tagCxTextInfo;
