/*
 * Checks what SettingsStore returns for well-formed, malformed and absent values, using INI files
 * in a temporary folder. Some tests write the INI text by hand to control exactly what is stored;
 * the round trip writes through one store, syncs it and reads through a second one on the same
 * path. The last test uses the default store, whose location depends on the application name and
 * so needs a QCoreApplication.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <QCoreApplication>
#include <QFile>

#include "settings_store.h"
#include "temp_dir.h"

namespace {

// An INI file as another process (or a hand edit) left it.
void WriteIni(const std::string& path, const QByteArray& text) {
  // ASSERT macros need a function that returns void, and a failure leaves only this helper, not
  // the test that called it.
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(text), text.size());
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(SettingsStore, IntThatIsMissingOrNotA32BitNumberReadsAsDefault) {
  struct Case {
    const char* stored;
    int32_t expected;
  };
  // Blanks around a number are accepted, but trailing letters, fractions and hex are not.
  // 2147483648 is one above INT32_MAX and must read as the default, not wrap to a negative number.
  // The default of -1 is not among the valid stored values, so it marks a rejected text.
  const Case cases[] = {
      {"95", 95},  {"-16", -16}, {" 7 ", 7},   {"-2147483648", INT32_MIN}, {"12a", -1}, {"", -1},
      {"abc", -1}, {"1.5", -1},  {"0x10", -1}, {"2147483648", -1},
  };
  TempDir dir;
  QByteArray ini = "[Settings2]\n";
  // Keys follow the index, so the fourth case is stored as v3=-2147483648 and read back under the
  // same name.
  for (size_t i = 0; i < std::size(cases); ++i)
    ini += "v" + QByteArray::number(static_cast<qulonglong>(i)) + "=" + cases[i].stored + "\n";
  WriteIni(dir.File("s.ini"), ini);

  const SettingsStore store(QString::fromStdString(dir.File("s.ini")));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(store.GetProfileInt(Q("Settings2"), QString("v%1").arg(i), -1), cases[i].expected)
        << "stored \"" << cases[i].stored << "\"";
  EXPECT_EQ(store.GetProfileInt(Q("Settings2"), Q("absent"), 42), 42);
  EXPECT_EQ(store.GetProfileInt(Q("ListCtrls"), Q("v0"), 42), 42);  // sections are separate
}

TEST(SettingsStore, ValuesRoundTripThroughTheFile) {
  // Each text holds something the INI format could damage: non-ASCII characters, a list comma,
  // quotes, outer blanks, nothing at all, backslashes, or the semicolon and equals sign of the
  // syntax.
  const QString texts[] = {Q("源目录"), Q("a, b"),         Q("\"quoted\""),     Q("  blanks  "),
                           Q(""),       Q("C:\\out\\dir"), Q("line;semi=colon")};
  TempDir dir;
  const QString path = QString::fromStdString(dir.File("s.ini"));
  {
    SettingsStore store(path);
    store.WriteProfileInt(Q("Settings2"), Q("min"), INT32_MIN);
    store.WriteProfileInt(Q("Settings2"), Q("max"), INT32_MAX);
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
      store.WriteProfileString(Q("Settings2"), QString("t%1").arg(i), texts[i]);
    store.Sync();
  }
  // A second object does the reading, so the result cannot rest on anything the writing object
  // held itself.
  const SettingsStore store(path);
  EXPECT_EQ(store.GetProfileInt(Q("Settings2"), Q("min"), 0), INT32_MIN);
  EXPECT_EQ(store.GetProfileInt(Q("Settings2"), Q("max"), 0), INT32_MAX);
  for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
    EXPECT_EQ(store.GetProfileString(Q("Settings2"), QString("t%1").arg(i), Q("default")),
              texts[i]);
  EXPECT_EQ(store.GetProfileString(Q("Settings2"), Q("absent"), Q("pic")), Q("pic"));
  EXPECT_EQ(store.GetProfileString(Q("Settings2"), Q("absent")), QString());
}

TEST(SettingsStore, BinaryReadsOnlyStoredBytes) {
  TempDir dir;
  // The doubled backslashes put the escapes into the file as text, in QSettings' notation for a
  // byte array. The key "text" lacks that wrapper and must not pass as binary.
  WriteIni(dir.File("s.ini"), "[ListCtrls]\n1013=@ByteArray(\\x1\\x2\\0\\xff)\ntext=plain\n");
  const SettingsStore store(QString::fromStdString(dir.File("s.ini")));
  // A marker value: the two failing reads below must leave the caller's buffer alone.
  QByteArray bytes("untouched");
  EXPECT_FALSE(store.GetProfileBinary(Q("ListCtrls"), Q("absent"), &bytes));
  EXPECT_FALSE(store.GetProfileBinary(Q("ListCtrls"), Q("text"), &bytes));
  EXPECT_EQ(bytes, QByteArray("untouched"));
  ASSERT_TRUE(store.GetProfileBinary(Q("ListCtrls"), Q("1013"), &bytes));
  // The length is given because the third byte is zero and would otherwise end the literal after
  // two bytes.
  EXPECT_EQ(bytes, QByteArray("\x01\x02\x00\xff", 4));
}

TEST(SettingsStore, UserStoreIsNamedByCompanyAndExecutable) {
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  // Qt allows one application object at a time, so one is made only if the test runner has none.
  // It keeps references to argc and argv, which are declared earlier and therefore outlive it.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

  EXPECT_EQ(SettingsStore::ApplicationKeyName(), Q("platform_tests"));
  const QString location = SettingsStore().Location();
  EXPECT_TRUE(location.contains(Q("Dremmit"))) << location.toStdString();
  EXPECT_TRUE(location.contains(Q("platform_tests"))) << location.toStdString();
}
