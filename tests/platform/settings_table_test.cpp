/*
 * Checks the table of settings and the functions that read and write through it, then how stored
 * numbers and texts are packed into a LogFont and a ColorRef. Names and defaults are spelled out
 * here instead of being taken from the table, so a changed table entry fails a test. An entry is a
 * variant of integer, measured integer, string or binary setting; the tests branch on the kind
 * with std::get_if. Round trips derive a value from the entry's index, write through one store,
 * sync it and read through another.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include <QFile>

#include "settings_table.h"
#include "temp_dir.h"

namespace {

using settings::AnySetting;

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The stored values as documented for users and earlier versions, written
// out independently of the table under test.
const std::map<std::string, int32_t> kIntDefaults = {
    {"m_nFormatType", 0},
    {"Output Quality", 95},
    {"m_bRename", 0},
    {"m_bResize", 0},
    {"m_nResizeType", 0},
    {"m_nWidth", 800},
    {"m_nHeight", 600},
    {"m_bSharpen", 0},
    {"m_bDontEnlarge", 0},
    {"m_bRotate", 0},
    {"m_nrotateType", 0},
    {"m_bStamp", 0},
    {"fcr", 0},
    {"fcg", 0},
    {"fcb", 0},
    {"fontHeight", -16},
    {"fontWidth", 0},
    {"fontEscapement", 0},
    {"fontWeight", 400},
    {"fontItalic", 0},
    {"fontUnderline", 0},
    {"fontStrickOut", 0},
    {"fontCharSet", 0},
    {"bMaximized", 0},
    {"AutoClose", 1},
    {"Progress", 0},
    {"bViewFullSize", 1},
    {"bSildeShowDelay", 5},
    {"iRed", 0},
    {"iGreen", 0},
    {"iBlue", 0},
    {"KeepMetadata", 1},
};
// Texts with an empty default are listed as well, because HoldsEveryStoredValueOnce compares the
// complete set of names.
const std::map<std::string, std::string> kStringDefaults = {
    {"OutDir", "源目录"},
    {"RenamePrefix", "pic"},
    {"RenameSuffix", ""},
    {"StampText", ""},
    {"fontFaceName", "MS Sans Serif"},
    {"OutputDir1", "源目录"},
    {"OutputDir2", ""},
    {"OutputDir3", ""},
    {"OutputDir4", ""},
    {"OutputDir5", ""},
};
// Integers without a fixed default: the caller passes the fallback to Read. That is why only their
// names are listed.
const std::set<std::string> kMeasured = {
    "ptMainDlgPos_x",    "ptMainDlgPos_y",  "szMainDlg_cx",   "szMainDlg_cy",
    "nHeightListSel",    "rtSplitVer_left", "rtSplitVer_top", "rtSplitVer_right",
    "rtSplitVer_bottom", "rtSplitHor_left", "rtSplitHor_top", "rtSplitHor_right",
    "rtSplitHor_bottom",
};

// The generic lambda is compiled for every alternative of the variant, so a new kind of setting
// must also have name and section members.
std::string NameOf(const AnySetting& setting) {
  return std::visit([](const auto& s) { return std::string(s.name); }, setting);
}
std::string SectionOf(const AnySetting& setting) {
  return std::visit([](const auto& s) { return std::string(s.section); }, setting);
}

// A distinct value for table entry i.
int32_t IntValue(size_t i) { return static_cast<int32_t>(1000 + 7 * i) * (i % 2 ? -1 : 1); }
// The blank, the comma and the non-ASCII character make each text a test of the INI quoting, and
// the index keeps the entries apart.
QString TextValue(size_t i) { return QString("值 %1, x").arg(i); }

// Stores a value for each entry except binary ones, which match none of the three branches. get_if
// returns null for another kind, so at most one branch runs per entry. IntValue alternates the
// sign: entry 0 gets 1000, entry 1 gets -1007, entry 2 gets 1014, so mixed-up entries and lost
// signs both show.
void WriteEverything(SettingsStore& store) {
  const auto table = settings::AllSettings();
  for (size_t i = 0; i < table.size(); ++i) {
    if (auto* s = std::get_if<settings::IntSetting>(&table[i]))
      settings::Write(store, *s, IntValue(i));
    if (auto* s = std::get_if<settings::MeasuredIntSetting>(&table[i]))
      settings::Write(store, *s, IntValue(i));
    if (auto* s = std::get_if<settings::StringSetting>(&table[i]))
      settings::Write(store, *s, TextValue(i));
  }
  store.Sync();
}

// The keys of one [section] of an INI text, with QSettings' %XX escapes undone.
std::set<std::string> IniKeys(const QString& text, const QString& section) {
  std::set<std::string> keys;
  bool inSection = false;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // A header line switches the section on or off and is never a key itself. Trimming also drops
    // the carriage return left by Windows line ends, as the text is split at line feeds only.
    if (line.startsWith(QLatin1Char('['))) {
      inSection = line.trimmed() == "[" + section + "]";
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // The first equals sign ends the key, so further ones in the value do no harm. A line without
    // one gives -1 and is skipped, as is an empty key. "Output%20Quality=95" yields "Output
    // Quality".
    if (inSection && equals > 0)
      keys.insert(QByteArray::fromPercentEncoding(line.left(equals).toUtf8()).toStdString());
  }
  return keys;
}

}  // namespace

TEST(SettingsTable, HoldsEveryStoredValueOnce) {
  std::set<std::string> names;
  // insert() reports false in second for a name already seen, which catches duplicates that the
  // set comparison below would hide. The section is part of the name, so equal names in different
  // sections would not clash.
  for (const AnySetting& setting : settings::AllSettings())
    EXPECT_TRUE(names.insert(SectionOf(setting) + "/" + NameOf(setting)).second) << NameOf(setting);
  // The one entry outside Settings2, and the only one not covered by the three lists above.
  std::set<std::string> expected = {"ListCtrls/1013"};
  for (const auto& [name, value] : kIntDefaults) expected.insert("Settings2/" + name);
  for (const auto& [name, value] : kStringDefaults) expected.insert("Settings2/" + name);
  for (const std::string& name : kMeasured) expected.insert("Settings2/" + name);
  EXPECT_EQ(names, expected);
}

TEST(SettingsTable, FirstStartReadsEveryDefault) {
  TempDir dir;
  // The file does not exist, as on a first start, so whatever is read can only be a default.
  const SettingsStore store(QString::fromStdString(dir.File("none.ini")));
  for (const AnySetting& setting : settings::AllSettings()) {
    const std::string name = NameOf(setting);
    if (auto* s = std::get_if<settings::IntSetting>(&setting)) {
      // at() throws for a name missing from the list, so a table entry without a documented
      // default fails the test.
      EXPECT_EQ(settings::Read(store, *s), kIntDefaults.at(name)) << name;
    } else if (auto* m = std::get_if<settings::MeasuredIntSetting>(&setting)) {
      // An arbitrary fallback that must come back unchanged, since a measured setting has no
      // default of its own.
      EXPECT_EQ(settings::Read(store, *m, 321), 321) << name;
    } else if (auto* t = std::get_if<settings::StringSetting>(&setting)) {
      EXPECT_EQ(settings::Read(store, *t).toStdString(), kStringDefaults.at(name)) << name;
    } else {
      // A binary setting has no default either; its absence is told by the return value.
      QByteArray bytes;
      EXPECT_FALSE(settings::Read(store, std::get<settings::BinarySetting>(setting), &bytes));
    }
  }
  EXPECT_FALSE(
      QFile::exists(QString::fromStdString(dir.File("none.ini"))));  // reading writes nothing
}

TEST(SettingsTable, EveryValueRoundTripsThroughTheFile) {
  TempDir dir;
  const QString path = QString::fromStdString(dir.File("s.ini"));
  {
    SettingsStore store(path);
    WriteEverything(store);
  }
  const SettingsStore store(path);
  const auto table = settings::AllSettings();
  // Relies on AllSettings() giving the same order on each call: index i then leads to the value
  // WriteEverything stored for that entry. Binary entries are passed over because none was
  // written.
  for (size_t i = 0; i < table.size(); ++i) {
    if (auto* s = std::get_if<settings::IntSetting>(&table[i])) {
      EXPECT_EQ(settings::Read(store, *s), IntValue(i)) << s->name;
    } else if (auto* m = std::get_if<settings::MeasuredIntSetting>(&table[i])) {
      EXPECT_EQ(settings::Read(store, *m, 0), IntValue(i)) << m->name;
    } else if (auto* t = std::get_if<settings::StringSetting>(&table[i])) {
      EXPECT_EQ(settings::Read(store, *t), TextValue(i)) << t->name;
    }
  }
}

TEST(SettingsTable, NonNumericStoredValueReadsAsDefault) {
  TempDir dir;
  const QString path = QString::fromStdString(dir.File("s.ini"));
  {
    SettingsStore store(path);
    // Written through the store directly, because these two settings are integers and the test
    // needs text in their place.
    store.WriteProfileString(Q("Settings2"), Q("Output Quality"), Q("12a"));
    store.WriteProfileString(Q("Settings2"), Q("m_nWidth"), Q("wide"));
    store.Sync();
  }
  const SettingsStore store(path);
  EXPECT_EQ(settings::Read(store, settings::kOutputQuality), 95);
  EXPECT_EQ(settings::Read(store, settings::kWidth), 800);
}

TEST(SettingsTable, StoredFileGroupsValuesUnderTheirSectionsWithExactNames) {
  TempDir dir;
  const QString path = QString::fromStdString(dir.File("s.ini"));
  {
    SettingsStore store(path);
    WriteEverything(store);
    // WriteEverything skips the binary entry, so this gives the ListCtrls section a key and makes
    // IniKeys tell two sections apart.
    store.WriteProfileString(Q("ListCtrls"), Q("1013"), Q("x"));  // never written by the program
    store.Sync();
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());

  std::set<std::string> expected;
  // Only the names count here, whatever the kind of setting, so measured integers are expected in
  // the file too.
  for (const AnySetting& setting : settings::AllSettings())
    if (SectionOf(setting) == "Settings2") expected.insert(NameOf(setting));
  EXPECT_EQ(IniKeys(text, Q("Settings2")), expected);
  EXPECT_EQ(IniKeys(text, Q("ListCtrls")), std::set<std::string>{"1013"});
  // QSettings writes the blank of "Output Quality" escaped in an INI key.
  EXPECT_TRUE(text.contains(Q("\nOutput%20Quality=")));
  // These spellings are the keys in stored files. Correcting one would make the program miss the
  // value saved under the old name. The line feed in front and the equals sign behind make sure
  // the whole key is matched, not a part of a longer one.
  for (const char* odd : {"\nfontStrickOut=", "\nbSildeShowDelay=", "\nm_nrotateType="})
    EXPECT_TRUE(text.contains(Q(odd))) << odd;
}

TEST(SettingsTable, OutputDirNamesAreNumberedFromOne) {
  for (int i = 1; i <= settings::kOutputDirCount; ++i)
    EXPECT_EQ(std::string(settings::OutputDir(i).name), "OutputDir" + std::to_string(i));
  // Numbers outside 1 to 5 are brought to the nearest end instead of failing: 0 gives the first
  // name and 9 the last.
  EXPECT_STREQ(settings::OutputDir(0).name, "OutputDir1");
  EXPECT_STREQ(settings::OutputDir(9).name, "OutputDir5");
}

TEST(WatermarkPacking, ColourTakesTheLowByteOfEachComponent) {
  struct Case {
    int32_t red, green, blue;
    ColorRef colour;
  };
  // Red sits in the lowest byte, then green, then blue, so 1, 2, 3 becomes 0x030201. Larger and
  // negative numbers are cut, not clamped: 261 leaves 0x05, while -1 and 511 both leave 0xFF,
  // giving 0xFFFF05. In the last row -256 leaves 0x00, 0x12345678 leaves 0x78 and 1000, which is
  // 0x3E8, leaves 0xE8.
  const Case cases[] = {
      {0, 0, 0, 0x000000},
      {1, 2, 3, 0x030201},
      {255, 255, 255, 0xFFFFFF},
      {256 + 5, -1, 511, 0xFFFF05},
      {-256, 0x12345678, 1000, 0xE87800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings::PackColour(c.red, c.green, c.blue), c.colour)
        << c.red << "," << c.green << "," << c.blue;
    // Each row is also sent through a store of its own, so reading the colour from settings must
    // agree with packing it directly.
    TempDir dir;
    SettingsStore store(QString::fromStdString(dir.File("s.ini")));
    settings::Write(store, settings::kFontColourRed, c.red);
    settings::Write(store, settings::kFontColourGreen, c.green);
    settings::Write(store, settings::kFontColourBlue, c.blue);
    EXPECT_EQ(settings::ReadWatermarkColour(store), c.colour);
  }
}

TEST(WatermarkPacking, FontStartsAsTheDialogFontWithStoredFields) {
  // The values differ from the table's defaults, so each field taken from the settings can be told
  // from one kept from the dialog font. Underline and strike-out are left as LogFont sets them.
  LogFont dialogFont;
  dialogFont.lfHeight = -12;
  dialogFont.lfWidth = 6;
  dialogFont.lfEscapement = 900;
  dialogFont.lfOrientation = 450;
  dialogFont.lfWeight = 700;
  dialogFont.lfItalic = 1;
  dialogFont.lfCharSet = 134;
  dialogFont.lfOutPrecision = 3;
  dialogFont.lfClipPrecision = 2;
  dialogFont.lfQuality = 1;
  dialogFont.lfPitchAndFamily = 0x31;
  dialogFont.lfFaceName = "宋体";

  TempDir dir;
  const SettingsStore store(QString::fromStdString(dir.File("none.ini")));
  LogFont expected = dialogFont;  // fields never stored stay the dialog font's
  // Nothing is stored, yet these fields change: for a setting in the table its default wins over
  // the dialog font, so a height of -12 becomes -16. Orientation, precision, quality and pitch
  // have no setting and keep the values given above.
  expected.lfHeight = -16;
  expected.lfWidth = 0;
  expected.lfEscapement = 0;
  expected.lfWeight = 400;
  expected.lfItalic = 0;
  expected.lfCharSet = 0;
  expected.lfFaceName = "MS Sans Serif";
  EXPECT_EQ(settings::ReadWatermarkFont(store, dialogFont), expected);
  EXPECT_EQ(settings::ReadWatermarkColour(store), 0u);
}

TEST(WatermarkPacking, OneByteFieldsTakeLow8BitsAndTheFaceNameIsCut) {
  TempDir dir;
  SettingsStore store(QString::fromStdString(dir.File("s.ini")));
  // Only the low 8 bits survive: 257 becomes 1, -1 becomes 255 and 0x186 becomes 0x86. The field
  // is cut, not tested for being non-zero, so 256 reads as 0.
  settings::Write(store, settings::kFontItalic, 257);
  settings::Write(store, settings::kFontUnderline, -1);
  settings::Write(store, settings::kFontStrikeOut, 256);
  settings::Write(store, settings::kFontCharSet, 0x186);
  settings::Write(store, settings::kFontWeight, 0x1234);  // four-byte fields are kept whole
  const LogFont font = settings::ReadWatermarkFont(store, LogFont{});
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 255);
  EXPECT_EQ(font.lfStrikeOut, 0);
  EXPECT_EQ(font.lfCharSet, 0x86);
  EXPECT_EQ(font.lfWeight, 0x1234);

  struct Case {
    QString stored;
    QString kept;
  };
  // With two astral characters this text has 32 characters in 34 UTF-16 units. The cut keeps 31
  // characters, which is 32 units, so the limit counts characters and does not split a surrogate
  // pair.
  const QString thirty(30, QLatin1Char('a'));
  const QString astral = QString::fromUcs4(U"\U0001F600");  // two UTF-16 units, one character
  const Case cases[] = {
      {QString(31, QLatin1Char('b')), QString(31, QLatin1Char('b'))},
      {QString(40, QLatin1Char('c')), QString(31, QLatin1Char('c'))},
      {QString(35, QChar(0x5B8B)), QString(31, QChar(0x5B8B))},  // 宋 counts as one character
      {thirty + astral + astral, thirty + astral},
      {Q(""), Q("")},
  };
  // The same store is reused, each face name replacing the one before, so the rows need no folder
  // of their own.
  for (const Case& c : cases) {
    settings::Write(store, settings::kFontFaceName, c.stored);
    EXPECT_EQ(QString::fromStdString(settings::ReadWatermarkFont(store, LogFont{}).lfFaceName),
              c.kept)
        << c.stored.toStdString();
  }
}

TEST(WatermarkPacking, FontDialogWritesTwelveValuesInOrderAndTheyReadBack) {
  // Only fields that have a setting are filled in. The font is read back on top of a default
  // LogFont, so any other field set here would be lost and the final comparison would fail.
  LogFont chosen;
  chosen.lfHeight = -24;
  chosen.lfWidth = 11;
  chosen.lfEscapement = 450;
  chosen.lfWeight = 700;
  chosen.lfItalic = 1;
  chosen.lfUnderline = 1;
  chosen.lfStrikeOut = 1;
  chosen.lfCharSet = 134;
  chosen.lfFaceName = "Noto Sans CJK SC";
  const ColorRef colour = MakeColorRef(0x12, 0x34, 0x56);

  // A vector, not a set, because the order in which the values are listed is part of what is
  // checked.
  std::vector<std::string> order;
  for (const settings::NamedValue& value : settings::WatermarkFontValues(chosen, colour))
    order.emplace_back(value.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"fcr", "fcg", "fcb", "fontHeight", "fontWidth",
                                      "fontEscapement", "fontItalic", "fontWeight", "fontUnderline",
                                      "fontStrickOut", "fontCharSet", "fontFaceName"}));

  TempDir dir;
  const QString path = QString::fromStdString(dir.File("s.ini"));
  {
    SettingsStore store(path);
    settings::WriteWatermarkFont(store, chosen, colour);
    store.Sync();
  }
  const SettingsStore store(path);
  // Looks at the raw components as well: if writing and reading both swapped red and blue, the
  // colour would still survive the round trip, but 0x12 would not be under "fcr".
  EXPECT_EQ(store.GetProfileInt(Q("Settings2"), Q("fcr"), -1), 0x12);
  EXPECT_EQ(store.GetProfileInt(Q("Settings2"), Q("fcb"), -1), 0x56);
  EXPECT_EQ(settings::ReadWatermarkColour(store), colour);
  EXPECT_EQ(settings::ReadWatermarkFont(store, LogFont{}), chosen);
}
