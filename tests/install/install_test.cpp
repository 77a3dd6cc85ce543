// Installs the build into a temporary prefix and checks what an installation
// holds: the programs run from there, the icon files are the window's own
// picture, the desktop entry opens the formats the engine reads, and the
// manual page and shell completion know every option of the converter.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QSvgRenderer>

#include "codecs/format_names.h"
#include "pictures.h"
#include "temp_dir.h"
#include "test_images.h"
#include "version.h"

namespace {

// A run's result. An exitCode of -1 means the program did not exit normally, and it is also the
// value before any run, so an installation that never ran cannot pass for a good one.
struct Finished {
  int exitCode = -1;
  QString out;
  QString err;
};

// Blocks for at most two minutes. The arguments go to the program as a list, without a shell, so
// paths with spaces need no quoting.
Finished RunProgram(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  process.waitForFinished(120000);
  Finished f;
  // exitCode() means something only after a normal exit, so a crash is turned into -1, which no
  // caller accepts as success.
  f.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  f.out = QString::fromUtf8(process.readAllStandardOutput());
  f.err = QString::fromUtf8(process.readAllStandardError());
  return f;
}

// A file that cannot be opened reads as empty text; the callers then fail on the content they
// miss.
QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// The keys of a desktop entry's main group ("key=value" lines; a ";" is part
// of the value there, not a comment as in an INI file).
std::map<QString, QString> DesktopEntryKeys(const QString& path) {
  std::map<QString, QString> keys;
  bool inMainGroup = false;
  for (const QString& line : ReadText(path).split(QLatin1Char('\n'))) {
    // Any other header, such as one for a desktop action, ends the main group, so an Exec or Icon
    // key under it cannot overwrite the main one.
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QStringLiteral("[Desktop Entry]");
    } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); inMainGroup && eq > 0) {
      // The split is at the first "=", so later ones stay in the value: "Exec=quorvane %F" gives
      // the key "Exec" and the value "quorvane %F". A line that starts with "=" has no key and is
      // skipped.
      keys[line.left(eq)] = line.mid(eq + 1);
    }
  }
  return keys;
}

// One installation for the whole suite.
class InstallTest : public ::testing::Test {
 protected:
  // Runs once, before the first test. The outcome is only stored here; SetUp judges it, so each
  // test reports a failed installation itself.
  static void SetUpTestSuite() {
    s_prefix = new TempDir;
    // --prefix takes the place of the prefix the build was configured with, which keeps the
    // installation inside the temporary directory.
    s_install = RunProgram(QStringLiteral(QV_CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR),
                            QStringLiteral("--prefix"), QString::fromStdString(s_prefix->Path())});
  }
  static void TearDownTestSuite() {
    delete s_prefix;
    s_prefix = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test looks into a half-filled
  // prefix; the installer's own error text is shown instead.
  void SetUp() override { ASSERT_EQ(s_install.exitCode, 0) << s_install.err.toStdString(); }

  // Dereferences s_prefix, so it may be called only between the suite's set-up and tear-down.
  static QString Installed(const QString& relative) {
    return QString::fromStdString(s_prefix->Path()) + QLatin1Char('/') + relative;
  }
  static QString AppId() { return QString::fromLatin1(kDesktopId); }
  // "%1" is used twice: size 48 gives share/icons/hicolor/48x48/apps/, followed by the application
  // id and ".png".
  static QString IconPath(int size) {
    return Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png")
                         .arg(QString::number(size), AppId()));
  }

  static TempDir* s_prefix;
  static Finished s_install;
};

TempDir* InstallTest::s_prefix = nullptr;
Finished InstallTest::s_install;

TEST_F(InstallTest, HoldsTheProgramsAndTheirDesktopFiles) {
  for (const char* program : {"bin/quorvane", "bin/quorvane-cli"}) {
    const QFileInfo info(Installed(QString::fromLatin1(program)));
    EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
  }
  const QStringList files = {
      QStringLiteral("share/applications/%1.desktop").arg(AppId()),
      QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId()),
      QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId()),
      QStringLiteral("share/man/man1/quorvane.1"),
      QStringLiteral("share/man/man1/quorvane-cli.1"),
      QStringLiteral("share/bash-completion/completions/quorvane-cli"),
  };
  // QFileInfo gives size 0 for a file that does not exist, so this one check catches both missing
  // and empty files.
  for (const QString& file : files)
    EXPECT_GT(QFileInfo(Installed(file)).size(), 0) << file.toStdString();
}

TEST_F(InstallTest, InstalledConverterRunsOnItsOwn) {
  const QString cli = Installed(QStringLiteral("bin/quorvane-cli"));
  const Finished version = RunProgram(cli, {QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("quorvane-cli "))) << version.out.toStdString();

  TempDir work;
  ASSERT_TRUE(WriteFileBytes(work.File("a.bmp"), EncodeToBytes(MakePlasma(40, 30), kFormatBmp)));
  // No output folder is named, so the result is expected beside the source. Its extension keeps
  // the case given to --format: "a.PNG", which matters on case-sensitive file systems.
  const Finished run = RunProgram(cli, {QStringLiteral("--format"), QStringLiteral("PNG"),
                                        QString::fromStdString(work.File("a.bmp"))});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // An image that cannot be loaded is null and has size 0 x 0, so a missing output fails here too.
  EXPECT_EQ(QImage(QString::fromStdString(work.File("a.PNG"))).size(), QSize(40, 30));
}

TEST_F(InstallTest, IconFilesAreTheWindowsIcon) {
  for (int size : {QV_ICON_SIZES}) {
    const QImage installed(IconPath(size));
    ASSERT_EQ(installed.size(), QSize(size, size)) << size;
    // QImage treats images of different pixel formats as unequal, so both are brought to the same
    // one before the exact comparison.
    EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32),
              res::DrawAppIcon(size).convertToFormat(QImage::Format_ARGB32))
        << size;
  }

  // The scalable icon, drawn at 128, matches the painted one but for the
  // antialiasing of the edges.
  QSvgRenderer svg(
      Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId())));
  ASSERT_TRUE(svg.isValid());
  QImage drawn(128, 128, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory and the renderer blends over what is there, so the
  // canvas must be cleared first.
  drawn.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixels of its image are read.
    QPainter painter(&drawn);
    svg.render(&painter);
  }
  const QImage painted = res::DrawAppIcon(128);
  int differing = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const QRgb a = drawn.pixel(x, y), b = painted.pixel(x, y);
      // The differences of the four channels are summed: 16 in each makes 64 and still passes, 17
      // in each makes 68 and counts as differing.
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b)) >
          64)
        ++differing;
    }
  // 128 * 128 / 50 is 327 in whole numbers, so up to 326 pixels, about 2 %, may differ.
  EXPECT_LT(differing, 128 * 128 / 50);
}

TEST_F(InstallTest, DesktopEntryOpensTheFormatsTheEngineReads) {
  auto entry =
      DesktopEntryKeys(Installed(QStringLiteral("share/applications/%1.desktop").arg(AppId())));
  // %F stands for a list of files, so several selected files reach one start of the program.
  EXPECT_EQ(entry[QStringLiteral("Exec")], QStringLiteral("quorvane %F"));
  EXPECT_EQ(entry[QStringLiteral("Icon")], AppId());

  // Every listed type is known and named by endings the engine reads, and
  // every format the engine reads is listed.
  const QString types = entry[QStringLiteral("MimeType")];
  // A set, because several MIME types may lead to the same format.
  std::set<ImageFormatType> formats;
  const QMimeDatabase mimes;
  // The list conventionally ends in ";", which would otherwise yield an empty last name.
  for (const QString& name : types.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QMimeType type = mimes.mimeTypeForName(name);
    ASSERT_TRUE(type.isValid()) << name.toStdString();
    // preferredSuffix() comes without its dot, so "png" becomes the file name "x.png" for the
    // engine's lookup by name.
    const ImageFormatType format = ImageTypeFromName("x." + type.preferredSuffix().toStdString());
    EXPECT_NE(format, kFormatUnknown) << name.toStdString();
    formats.insert(format);
  }
  // Equality works both ways: a format missing from the entry fails as well as one too many. A
  // format added to the engine has to be added here by hand.
  EXPECT_EQ(formats, (std::set<ImageFormatType>{kFormatBmp, kFormatGif, kFormatJpeg, kFormatPng,
                                                kFormatTiff, kFormatPcx, kFormatWebp, kFormatHeif,
                                                kFormatAvif, kFormatJxl}));
}

TEST_F(InstallTest, ManualPageAndCompletionKnowEveryOption) {
  const Finished help =
      RunProgram(Installed(QStringLiteral("bin/quorvane-cli")), {QStringLiteral("--help")});
  ASSERT_EQ(help.exitCode, 0);
  QStringList options;
  // A letter must follow the two dashes, so a ruled line of dashes in the help text is not taken
  // for an option.
  const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
  for (auto it = option.globalMatch(help.out); it.hasNext();) options << it.next().captured();
  options.removeDuplicates();
  // Guards the loop below, which would pass without checking anything if the pattern found no
  // options.
  ASSERT_GT(options.size(), 20);

  // roff writes every "-" of an option name as "\-".
  const QString manual = ReadText(Installed(QStringLiteral("share/man/man1/quorvane-cli.1")));
  const QString completion =
      ReadText(Installed(QStringLiteral("share/bash-completion/completions/quorvane-cli")));
  for (const QString& name : options) {
    QString escaped = name;
    // "--format" is looked up in the manual as "\-\-format".
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    EXPECT_TRUE(manual.contains(escaped)) << "manual page lacks " << name.toStdString();
    // The look-arounds demand the whole name: "--format" is not found inside a longer option that
    // merely begins with it.
    EXPECT_TRUE(completion.contains(QRegularExpression(
        QStringLiteral("(?<![a-z-])%1(?![a-z-])").arg(QRegularExpression::escape(name)))))
        << "completion lacks " << name.toStdString();
  }
}

}  // namespace
