#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "colour_ref.h"
#include "log_font.h"
#include "settings_store.h"

// Every value the program stores, with its section, exact name, type and
// default. Names are kept exactly as earlier versions wrote them (including
// "fontStrickOut", "bSildeShowDelay", "m_nrotateType" and the blank in
// "Output Quality"), so existing settings keep working. Texts are UTF-8.
namespace settings {

inline constexpr char kSettings2[] = "Settings2";
inline constexpr char kListCtrls[] = "ListCtrls";

struct IntSetting {
  const char* section;
  const char* name;
  int32_t defaultValue;
};

// A layout value whose default is measured on the window as created; the
// caller passes that measurement when reading.
struct MeasuredIntSetting {
  const char* section;
  const char* name;
};

struct StringSetting {
  const char* section;
  const char* name;
  const char* defaultValue;
};

struct BinarySetting {
  const char* section;
  const char* name;
};

// --- conversion options (read at start, written by Start) -------------------
inline constexpr IntSetting kFormatType{kSettings2, "m_nFormatType", 0};
inline constexpr IntSetting kOutputQuality{kSettings2, "Output Quality", 95};
inline constexpr StringSetting kOutDir{kSettings2, "OutDir", "源目录"};
inline constexpr IntSetting kRename{kSettings2, "m_bRename", 0};
inline constexpr StringSetting kRenamePrefix{kSettings2, "RenamePrefix", "pic"};
inline constexpr StringSetting kRenameSuffix{kSettings2, "RenameSuffix", ""};
inline constexpr IntSetting kResize{kSettings2, "m_bResize", 0};
inline constexpr IntSetting kResizeType{kSettings2, "m_nResizeType", 0};
inline constexpr IntSetting kWidth{kSettings2, "m_nWidth", 800};
inline constexpr IntSetting kHeight{kSettings2, "m_nHeight", 600};
inline constexpr IntSetting kSharpen{kSettings2, "m_bSharpen", 0};
inline constexpr IntSetting kDontEnlarge{kSettings2, "m_bDontEnlarge", 0};
inline constexpr IntSetting kRotate{kSettings2, "m_bRotate", 0};
inline constexpr IntSetting kRotateType{kSettings2, "m_nrotateType", 0};
inline constexpr IntSetting kStamp{kSettings2, "m_bStamp", 0};
inline constexpr StringSetting kStampText{kSettings2, "StampText", ""};
// Not shown in the dialog: read at each Start, never written. 0 strips EXIF,
// IPTC and XMP from converted files (the colour profile stays).
inline constexpr IntSetting kKeepMetadata{kSettings2, "KeepMetadata", 1};

// --- watermark colour and font (written by the font dialog's OK) -------------
inline constexpr IntSetting kFontColourRed{kSettings2, "fcr", 0};
inline constexpr IntSetting kFontColourGreen{kSettings2, "fcg", 0};
inline constexpr IntSetting kFontColourBlue{kSettings2, "fcb", 0};
inline constexpr IntSetting kFontHeight{kSettings2, "fontHeight", -16};
inline constexpr IntSetting kFontWidth{kSettings2, "fontWidth", 0};
inline constexpr IntSetting kFontEscapement{kSettings2, "fontEscapement", 0};
inline constexpr IntSetting kFontWeight{kSettings2, "fontWeight", 400};
inline constexpr IntSetting kFontItalic{kSettings2, "fontItalic", 0};
inline constexpr IntSetting kFontUnderline{kSettings2, "fontUnderline", 0};
inline constexpr IntSetting kFontStrikeOut{kSettings2, "fontStrickOut", 0};
inline constexpr IntSetting kFontCharSet{kSettings2, "fontCharSet", 0};
inline constexpr StringSetting kFontFaceName{kSettings2, "fontFaceName", "MS Sans Serif"};

// --- destination history: "OutputDir1" to "OutputDir5" -----------------------
inline constexpr int kOutputDirCount = 5;
// History entry index, 1 to kOutputDirCount ("OutputDir%d"; an index outside
// is clamped into that range). Entry 1 defaults to "源目录", the others to empty.
StringSetting OutputDir(int index);

// --- main window layout (written when the window is destroyed) --------------
inline constexpr MeasuredIntSetting kMainDlgPosX{kSettings2, "ptMainDlgPos_x"};
inline constexpr MeasuredIntSetting kMainDlgPosY{kSettings2, "ptMainDlgPos_y"};
inline constexpr MeasuredIntSetting kMainDlgWidth{kSettings2, "szMainDlg_cx"};
inline constexpr MeasuredIntSetting kMainDlgHeight{kSettings2, "szMainDlg_cy"};
// 16777216 (the maximized style bit) when the window was maximized at close.
inline constexpr IntSetting kMaximized{kSettings2, "bMaximized", 0};
inline constexpr MeasuredIntSetting kHeightListSel{kSettings2, "nHeightListSel"};
inline constexpr MeasuredIntSetting kSplitVerLeft{kSettings2, "rtSplitVer_left"};
inline constexpr MeasuredIntSetting kSplitVerTop{kSettings2, "rtSplitVer_top"};
inline constexpr MeasuredIntSetting kSplitVerRight{kSettings2, "rtSplitVer_right"};
inline constexpr MeasuredIntSetting kSplitVerBottom{kSettings2, "rtSplitVer_bottom"};
inline constexpr MeasuredIntSetting kSplitHorLeft{kSettings2, "rtSplitHor_left"};
inline constexpr MeasuredIntSetting kSplitHorTop{kSettings2, "rtSplitHor_top"};
inline constexpr MeasuredIntSetting kSplitHorRight{kSettings2, "rtSplitHor_right"};
inline constexpr MeasuredIntSetting kSplitHorBottom{kSettings2, "rtSplitHor_bottom"};

// --- progress dialog ----------------------------------------------------------
inline constexpr IntSetting kAutoClose{kSettings2, "AutoClose", 1};
inline constexpr IntSetting kProgress{kSettings2, "Progress", 0};

// --- viewer -------------------------------------------------------------------
inline constexpr IntSetting kViewFullSize{kSettings2, "bViewFullSize", 1};
inline constexpr IntSetting kSlideShowDelay{kSettings2, "bSildeShowDelay", 5};
inline constexpr IntSetting kBackgroundRed{kSettings2, "iRed", 0};
inline constexpr IntSetting kBackgroundGreen{kSettings2, "iGreen", 0};
inline constexpr IntSetting kBackgroundBlue{kSettings2, "iBlue", 0};

// --- selected images list: named by its control id; read, content unused ------
inline constexpr BinarySetting kSelectedListState{kListCtrls, "1013"};

// The whole table, in the order above, for code that walks every value.
using AnySetting = std::variant<IntSetting, MeasuredIntSetting, StringSetting, BinarySetting>;
std::span<const AnySetting> AllSettings();

// --- typed access -------------------------------------------------------------
int32_t Read(const SettingsStore& store, const IntSetting& setting);
int32_t Read(const SettingsStore& store, const MeasuredIntSetting& setting, int32_t measured);
QString Read(const SettingsStore& store, const StringSetting& setting);
// False when the value is missing.
bool Read(const SettingsStore& store, const BinarySetting& setting, QByteArray* bytes);

void Write(SettingsStore& store, const IntSetting& setting, int32_t value);
void Write(SettingsStore& store, const MeasuredIntSetting& setting, int32_t value);
void Write(SettingsStore& store, const StringSetting& setting, const QString& value);

// --- watermark packing --------------------------------------------------------
// (red & 255) + 256 * (green & 255) + 65536 * (blue & 255): the stored
// components form one 0x00BBGGRR colour, each taken modulo 256.
ColorRef PackColour(int32_t red, int32_t green, int32_t blue);

ColorRef ReadWatermarkColour(const SettingsStore& store);

// The watermark font: a copy of the dialog font with height, width,
// escapement, weight, italic, underline, strike-out, character set and face
// name replaced by the stored values. One-byte fields take the low 8 bits of
// the stored number; the face name keeps at most kMaxFaceNameChars characters.
LogFont ReadWatermarkFont(const SettingsStore& store, const LogFont& dialogFont);

struct NamedValue {
  const char* name;
  std::variant<int32_t, QString> value;
};
// The twelve values the font dialog's OK writes, in their order: "fcr",
// "fcg", "fcb", then height, width, escapement, italic, weight, underline,
// strike-out, character set and face name.
std::vector<NamedValue> WatermarkFontValues(const LogFont& font, ColorRef colour);
void WriteWatermarkFont(SettingsStore& store, const LogFont& font, ColorRef colour);

// Writes the values into section "Settings2" in the order given.
void WriteNamedValues(SettingsStore& store, std::span<const NamedValue> values);

}  // namespace settings
