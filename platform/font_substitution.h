#pragma once

// Maps the font faces the program names onto installed fonts, so Chinese
// text renders on a machine without them: the dialog font "宋体" onto a CJK
// serif face (Noto Serif CJK SC, else Noto Sans CJK SC) and the default
// watermark face "MS Sans Serif" onto a sans face (DejaVu Sans, else Noto
// Sans CJK SC). A face that is installed itself is still used. Call once at
// program start, after the QGuiApplication exists and before any font is used.
void InstallFontSubstitutions();
