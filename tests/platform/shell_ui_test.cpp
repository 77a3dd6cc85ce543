/*
 * Checks the small desktop helpers: the questions before trashing or deleting, the move to the
 * trash, the file type name, opening an address and the wait cursor. No message box or browser is
 * needed, because a hook answers the questions and two launcher callbacks take the address, each
 * noting what it was given for the test to compare. Asking and moving are separate calls; a Yes
 * alone leaves the file where it is.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QCursor>
#include <QGuiApplication>
#include <QUrl>

#include "message_box.h"
#include "open_url.h"
#include "scoped_data_home.h"
#include "shell_ui.h"
#include "temp_dir.h"
#include "trash.h"
#include "wait_cursor.h"

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TEST(MoveToTrash, AsksWithTheFileNameAndMovesOnlyOnYes) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("data"));
  // Points the data folder into the test folder, so on Linux the file lands in a trash there and
  // not in the user's own. It has to be in place before MoveToTrash runs.
  ScopedDataHome dataHome(dir.File("data"));
  ASSERT_TRUE(WriteFileBytes(dir.File("a b.txt"), {1}));

  QString asked;
  QMessageBox::StandardButtons offered;
  // The hook captures this by reference, so assigning to it later changes the reply without
  // installing another hook.
  QMessageBox::StandardButton answer = QMessageBox::No;
  ui::ScopedMessageBoxHook hook([&](QWidget*, QMessageBox::Icon, const QString&,
                                    const QString& text, QMessageBox::StandardButtons buttons) {
    asked = text;
    offered = buttons;
    return answer;
  });

  EXPECT_FALSE(ui::AskMoveToTrash(nullptr, Q(dir.File("a b.txt"))));
  // The question shows the bare file name, although the full path was passed.
  EXPECT_EQ(asked, QString::fromUtf8("确实要把“a b.txt”移到回收站吗?"));
  EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No);
  EXPECT_TRUE(std::filesystem::exists(dir.File("a b.txt")));

  answer = QMessageBox::Yes;
  EXPECT_TRUE(ui::AskMoveToTrash(nullptr, Q(dir.File("a b.txt"))));
  // The file is still in place after the Yes above; this call is what moves it.
  const fileops::TrashResult trashed = fileops::MoveToTrash(dir.File("a b.txt"));
  EXPECT_TRUE(trashed.result);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a b.txt")));
#if defined(Q_OS_LINUX)
  EXPECT_EQ(trashed.trashedPath, dir.File("data/Trash/files/a b.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("data/Trash/files/a b.txt")));
#endif
  const fileops::TrashResult again = fileops::MoveToTrash(dir.File("a b.txt"));  // gone already
  EXPECT_EQ(again.result.code, FileErrorCode::NotFound);
  // A file that is gone is a different failure from a volume without a trash, and the two must not
  // be confused.
  EXPECT_FALSE(again.noTrash);

  // The answer is still Yes from above.
  EXPECT_TRUE(ui::AskDeleteForGood(nullptr, Q(dir.File("a b.txt"))));
  EXPECT_EQ(asked, QString::fromUtf8("无法把“a b.txt”移到回收站。要永久删除它吗?"));
}

TEST(FileTypeName, DescribesTheFileType) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("x.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  EXPECT_TRUE(ui::FileTypeName(Q(dir.File("x.png"))).contains(QStringLiteral("PNG")));
  // A missing file still gets a description, so a caller always has some text to show for it.
  EXPECT_FALSE(ui::FileTypeName(Q(dir.File("missing.jpg"))).isEmpty());
}

TEST(OpenUrl, FallsBackToTheBrowserCommandWithTheAddressAsOneArgument) {
  struct Case {
    bool desktopOpens;
    bool commandStarts;
    bool expected;
    bool commandTried;
  };
  // The command is tried only after the desktop has declined, and failure is reported only when
  // both have.
  const Case cases[] = {
      {true, false, true, false},
      {false, true, true, true},
      {false, false, false, true},
  };
  // Blanks, quotes and shell characters would be split or run if the address went through a shell.
  // It must arrive as a single, unchanged argument.
  const QString address = QStringLiteral("https://example.com/a b?x=1&y=\"2\";rm -rf ~ $(id)");
  for (const Case& c : cases) {
    QString program;
    QStringList arguments;
    QUrl opened;
    // The desktop launcher reports through its done callback, not a return value. Here it calls
    // back at once, so the outcome is known as soon as OpenUrl returns.
    const ui::UrlLaunchers launchers{[&](const QUrl& url, const std::function<void(bool)>& done) {
                                       opened = url;
                                       done(c.desktopOpens);
                                     },
                                     [&](const QString& p, const QStringList& a) {
                                       program = p;
                                       arguments = a;
                                       return c.commandStarts;
                                     }};
    bool failed = false;
    ui::OpenUrl(address, launchers, [&] { failed = true; });
    EXPECT_EQ(!failed, c.expected);
    EXPECT_EQ(opened.scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened.host(), QStringLiteral("example.com"));
    if (c.commandTried) {
      EXPECT_EQ(program, ui::BrowserCommand());
      EXPECT_EQ(arguments, QStringList{address});
    } else {
      // An empty program name shows that the command launcher was not called.
      EXPECT_TRUE(program.isEmpty());
    }
  }
}

TEST(WaitCursor, ShowsWhileAliveAndNests) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    ui::WaitCursor outer;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    { ui::WaitCursor inner; }
    // Qt stacks override cursors. The inner object's end takes off only its own, so the outer one
    // must still be showing.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
