/*
 * Connects the table of setting descriptors to SettingsStore and converts between stored values
 * and the watermark's font and colour. The Read and Write overloads choose the store call by
 * descriptor type, so a caller names a setting once and gets its section, name and default with
 * it. Font and colour reads narrow the stored numbers to their field sizes. Font writes first
 * build a list of named values, which WriteNamedValues then stores one by one.
 */
#include "settings_table.h"

#include <algorithm>
#include <array>

namespace settings {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr std::array<const char*, kOutputDirCount> kOutputDirNames = {
    "OutputDir1", "OutputDir2", "OutputDir3", "OutputDir4", "OutputDir5"};

// Keeps the value modulo 256: 256 becomes 0 and -1 becomes 255.
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// At most kMaxFaceNameChars characters (code points, never half of one).
std::string FaceNameField(const QString& name) {
  // end counts UTF-16 units while kept counts characters. For "a", an emoji and "b", end goes 1,
  // 3, 4, because the surrogate pair is stepped over whole. An unpaired surrogate counts as one
  // character.
  qsizetype end = 0;
  for (int kept = 0; kept < kMaxFaceNameChars && end < name.size(); ++kept) {
    const bool pair = name.at(end).isHighSurrogate() && end + 1 < name.size() &&
                      name.at(end + 1).isLowSurrogate();
    end += pair ? 2 : 1;
  }
  return name.left(end).toStdString();
}

}  // namespace

StringSetting OutputDir(int index) {
  // Index 0 is treated as 1 and index 9 as 5, so the zero-based lookup below stays inside the
  // array.
  const int clamped = std::clamp(index, 1, kOutputDirCount);
  return {kSettings2, kOutputDirNames[clamped - 1], clamped == 1 ? "源目录" : ""};
}

std::span<const AnySetting> AllSettings() {
  // Built on the first call and kept until the program ends, so the returned span stays valid. The
  // list is maintained by hand: a setting added to the header is not seen by code walking the
  // table until it is entered here too.
  static const std::vector<AnySetting> table = {
      kFormatType,       kOutputQuality,  kOutDir,         kRename,          kRenamePrefix,
      kRenameSuffix,     kResize,         kResizeType,     kWidth,           kHeight,
      kSharpen,          kDontEnlarge,    kRotate,         kRotateType,      kStamp,
      kStampText,        kKeepMetadata,   kFontColourRed,  kFontColourGreen, kFontColourBlue,
      kFontHeight,       kFontWidth,      kFontEscapement, kFontWeight,      kFontItalic,
      kFontUnderline,    kFontStrikeOut,  kFontCharSet,    kFontFaceName,    OutputDir(1),
      OutputDir(2),      OutputDir(3),    OutputDir(4),    OutputDir(5),     kMainDlgPosX,
      kMainDlgPosY,      kMainDlgWidth,   kMainDlgHeight,  kMaximized,       kHeightListSel,
      kSplitVerLeft,     kSplitVerTop,    kSplitVerRight,  kSplitVerBottom,  kSplitHorLeft,
      kSplitHorTop,      kSplitHorRight,  kSplitHorBottom, kAutoClose,       kProgress,
      kViewFullSize,     kSlideShowDelay, kBackgroundRed,  kBackgroundGreen, kBackgroundBlue,
      kSelectedListState};
  return table;
}

int32_t Read(const SettingsStore& store, const IntSetting& setting) {
  return store.GetProfileInt(Text(setting.section), Text(setting.name), setting.defaultValue);
}

// The measurement stands in for the default the descriptor lacks, so it is returned when the entry
// is missing or not a 32-bit number.
int32_t Read(const SettingsStore& store, const MeasuredIntSetting& setting, int32_t measured) {
  return store.GetProfileInt(Text(setting.section), Text(setting.name), measured);
}

QString Read(const SettingsStore& store, const StringSetting& setting) {
  return store.GetProfileString(Text(setting.section), Text(setting.name),
                                Text(setting.defaultValue));
}

// On false, *bytes is left as the caller had it.
bool Read(const SettingsStore& store, const BinarySetting& setting, QByteArray* bytes) {
  return store.GetProfileBinary(Text(setting.section), Text(setting.name), bytes);
}

void Write(SettingsStore& store, const IntSetting& setting, int32_t value) {
  store.WriteProfileInt(Text(setting.section), Text(setting.name), value);
}

void Write(SettingsStore& store, const MeasuredIntSetting& setting, int32_t value) {
  store.WriteProfileInt(Text(setting.section), Text(setting.name), value);
}

void Write(SettingsStore& store, const StringSetting& setting, const QString& value) {
  store.WriteProfileString(Text(setting.section), Text(setting.name), value);
}

// Out-of-range components wrap instead of saturating: (300, -1, 0) becomes 44, 255, 0, which packs
// to 44 + 256 * 255 = 65324, or 0x0000FF2C.
ColorRef PackColour(int32_t red, int32_t green, int32_t blue) {
  return MakeColorRef(LowByte(red), LowByte(green), LowByte(blue));
}

// Each component falls back on its own, so a store holding only "fcr" gives that red with green
// and blue at 0.
ColorRef ReadWatermarkColour(const SettingsStore& store) {
  return PackColour(Read(store, kFontColourRed), Read(store, kFontColourGreen),
                    Read(store, kFontColourBlue));
}

LogFont ReadWatermarkFont(const SettingsStore& store, const LogFont& dialogFont) {
  // Starting from the dialog font matters for fields not assigned below: they keep its values.
  LogFont font = dialogFont;
  font.lfHeight = Read(store, kFontHeight);
  font.lfWidth = Read(store, kFontWidth);
  font.lfEscapement = Read(store, kFontEscapement);
  font.lfWeight = Read(store, kFontWeight);
  // One-byte fields wrap as well, so a stored 256 reads as 0, the same as not italic.
  font.lfItalic = LowByte(Read(store, kFontItalic));
  font.lfUnderline = LowByte(Read(store, kFontUnderline));
  font.lfStrikeOut = LowByte(Read(store, kFontStrikeOut));
  font.lfCharSet = LowByte(Read(store, kFontCharSet));
  // The stored name can be of any length, so it is cut to the field's limit here.
  font.lfFaceName = FaceNameField(Read(store, kFontFaceName));
  return font;
}

std::vector<NamedValue> WatermarkFontValues(const LogFont& font, ColorRef colour) {
  // Italic comes before weight here, unlike in the settings table; the order matters because
  // WriteNamedValues stores entries as listed. Numbers are given as int32_t so that each selects
  // the variant's integer alternative.
  return {
      {kFontColourRed.name, int32_t{ColorRefRed(colour)}},
      {kFontColourGreen.name, int32_t{ColorRefGreen(colour)}},
      {kFontColourBlue.name, int32_t{ColorRefBlue(colour)}},
      {kFontHeight.name, font.lfHeight},
      {kFontWidth.name, font.lfWidth},
      {kFontEscapement.name, font.lfEscapement},
      {kFontItalic.name, int32_t{font.lfItalic}},
      {kFontWeight.name, font.lfWeight},
      {kFontUnderline.name, int32_t{font.lfUnderline}},
      {kFontStrikeOut.name, int32_t{font.lfStrikeOut}},
      {kFontCharSet.name, int32_t{font.lfCharSet}},
      {kFontFaceName.name, QString::fromStdString(font.lfFaceName)},
  };
}

void WriteWatermarkFont(SettingsStore& store, const LogFont& font, ColorRef colour) {
  WriteNamedValues(store, WatermarkFontValues(font, colour));
}

// Entries carry no section, so only names belonging to "Settings2" may be passed. Nothing is
// synced here; a caller that needs the values on disk at once must call Sync itself.
void WriteNamedValues(SettingsStore& store, std::span<const NamedValue> values) {
  const QString section = Text(kSettings2);
  for (const NamedValue& entry : values) {
    // The variant has just two alternatives, so whatever is not an int32_t is a QString and the
    // std::get below cannot throw for a value that holds one.
    if (const int32_t* number = std::get_if<int32_t>(&entry.value))
      store.WriteProfileInt(section, Text(entry.name), *number);
    else
      store.WriteProfileString(section, Text(entry.name), std::get<QString>(entry.value));
  }
}

}  // namespace settings
