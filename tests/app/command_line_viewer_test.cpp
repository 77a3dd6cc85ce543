// `quorvane FILE...`: the viewer at once on the folder of one file, or on
// exactly the files given, without the main window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QDir>
#include <QSettings>

#include <QMenu>
#include "command_line_viewer.h"
#include "dialog_driver.h"
#include "image_files.h"
#include "image_viewer_dialog.h"
#include "main_app.h"

#include "menus.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "temp_dir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

class CommandLineViewerTest : public ::testing::Test {
 protected:
  // The names mix upper and lower case to show the sort order, and all three files hold PNG data
  // whatever their endings. "photo" and "notes.txt" are there to be left out of the folder's
  // listing.
  void SetUp() override {
    for (const char* name : {"B.png", "a.jpg", "c.bmp"})
      ASSERT_TRUE(WriteImageFile(dir.File(name), 16, 12, kFormatPng));
    ASSERT_TRUE(WriteImageFile(dir.File("photo"), 16, 12, kFormatJpeg));  // no image ending
    ASSERT_TRUE(WriteFileBytes(dir.File("notes.txt"), {'h', 'i'}));
  }
  TempDir dir;
};

TEST_F(CommandLineViewerTest, OneFileShowsItsFolderInNameOrder) {
  CommandLineImages images = ImagesToView({Q(dir.File("a.jpg"))});
  EXPECT_TRUE(images.problems.isEmpty());
  // Capitals sort before small letters: B.png comes before a.jpg, which is therefore at index 1.
  EXPECT_EQ(images.paths,
            (std::vector<std::string>{dir.File("B.png"), dir.File("a.jpg"), dir.File("c.bmp")}));
  EXPECT_EQ(images.startIndex, 1);

  // A file the folder's listing leaves out is shown among the others.
  images = ImagesToView({Q(dir.File("photo"))});
  // The three listed images and "photo" itself; notes.txt stays out.
  EXPECT_EQ(images.paths.size(), 4u);
  EXPECT_EQ(images.startIndex, 3);
  EXPECT_EQ(images.paths[3], dir.File("photo"));

  // A relative name is taken from the current folder.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Q(dir.Path())));
  images = ImagesToView({QStringLiteral("./c.bmp")});
  // The current folder belongs to the whole process, so it is put back before the results are
  // checked.
  QDir::setCurrent(before);
  EXPECT_EQ(images.startIndex, 2);
  // The path comes out in the same form as the listed ones, without "./".
  EXPECT_EQ(images.paths[2], dir.File("c.bmp"));
}

TEST_F(CommandLineViewerTest, SeveralFilesShowExactlyThose) {
  const CommandLineImages images =
      ImagesToView({Q(dir.File("c.bmp")), Q(dir.File("notes.txt")), Q(dir.File("a.jpg"))});
  // The order of the arguments is kept, B.png is not added from the folder, and notes.txt stays
  // although its name is not an image's.
  EXPECT_EQ(images.paths, (std::vector<std::string>{dir.File("c.bmp"), dir.File("notes.txt"),
                                                    dir.File("a.jpg")}));
  EXPECT_EQ(images.startIndex, 0);
}

TEST_F(CommandLineViewerTest, ArgumentsThatCannotBeShownAreTold) {
  std::filesystem::create_directory(dir.File("sub"));
  // Its ending is that of an image, so only the kind of file can rule it out.
  ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);  // reading it would never end
  QStringList arguments = {Q(dir.File("gone.jpg")), Q(dir.File("sub")), Q(dir.File("pipe.jpg")),
                           Q(dir.File("a.jpg"))};
  // One message for each bad argument, in the order of the arguments.
  QStringList expected = {QStringLiteral("找不到文件“%1”。").arg(Q(dir.File("gone.jpg"))),
                          QStringLiteral("“%1”是一个文件夹。").arg(Q(dir.File("sub"))),
                          QStringLiteral("“%1”不是文件。").arg(Q(dir.File("pipe.jpg")))};
  if (geteuid() != 0) {  // the superuser reads every file
    ASSERT_TRUE(WriteFileBytes(dir.File("locked.png"), {1, 2, 3}));
    // Taken away after writing, so the file exists but cannot be opened.
    std::filesystem::permissions(dir.File("locked.png"), std::filesystem::perms::none);
    arguments.append(Q(dir.File("locked.png")));
    expected.append(QStringLiteral("无法读取文件“%1”。").arg(Q(dir.File("locked.png"))));
  }
  const CommandLineImages images = ImagesToView(arguments);
  EXPECT_EQ(images.problems, expected);
  EXPECT_EQ(images.paths, std::vector<std::string>{dir.File("a.jpg")});

  RecordedMessages messages;
  TempDir config;
  SettingsStore store(Q(config.File("settings.ini")));
  int viewers = 0;
  // Takes the place of the real viewer and only counts how often it is asked for.
  const ViewerRunner count = [&](SettingsStore&, const ViewerRequest&) { ++viewers; };
  // With nothing left to show the result is 1, no viewer runs, and the reason is told in one
  // message.
  EXPECT_EQ(RunCommandLineViewer(store, {Q(dir.File("gone.jpg"))}, count), 1);
  EXPECT_EQ(viewers, 0);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], expected[0]);
  // One readable image among the bad arguments is enough: the viewer runs once and the result is
  // 0.
  EXPECT_EQ(RunCommandLineViewer(store, arguments, count), 0);
  EXPECT_EQ(viewers, 1);
}

TEST_F(CommandLineViewerTest, TheProgramRunsTheViewerAloneAndEndsWithIt) {
  TempDir home;
  // Done before CMainApp is created, so that settings opened from then on in the native format and
  // user scope lie in the temporary folder and not in the user's own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(home.Path()));
  EXPECT_FALSE(ArgumentsOpenViewer({Q(dir.Path())}));  // a folder is the main window's
  EXPECT_TRUE(ArgumentsOpenViewer({Q(dir.File("a.jpg"))}));

  // Each starting value differs from the one expected below, so the test fails if the viewer never
  // opens.
  int count = 0, index = -1;
  ViewerMode mode = ViewerMode::SelectedList;
  bool offersAdd = true;
  // Set up before InitInstance, which runs the viewer; the values are copied out here, while the
  // dialog exists.
  AnswerNextModal<CImageViewerDialog>([&](CImageViewerDialog& viewer) {
    count = viewer.Count();
    index = viewer.Index();
    mode = viewer.Mode();
    // The caller owns the menu that is built, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(viewer.BuildContextMenu());
    offersAdd = res::FindMenuAction(*menu, res::viewer_dlg::kAddToList) != nullptr;
    // Closes the viewer, so that InitInstance can return.
    viewer.reject();
  });
  CMainApp app;
  EXPECT_EQ(app.InitInstance({Q(dir.File("c.bmp"))}), 0);
  // B.png, a.jpg and c.bmp: one file argument opens its whole folder, and c.bmp is at index 2.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(mode, ViewerMode::FolderList);
  // The context menu has no command for adding to the list when the viewer runs without the main
  // window.
  EXPECT_FALSE(offersAdd);
}

}  // namespace
