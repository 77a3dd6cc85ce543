// The file commands: the Save As filter, copy, move and delete with the
// lists they change in each mode, failures that change nothing, the end of
// the list, the list commands and putting back a trashed file.
#include <cerrno>
#include <deque>
#include <filesystem>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

#include "dialog_driver.h"
#include "recording_commit_steps.h"
#include "resource_ids.h"
#include "save_as_dialog.h"
#include "scoped_data_home.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ids = res::viewer_dlg;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

TEST(SaveAsFilter, FollowsTheLowerCasedExtensionOfTheWholePath) {
  struct Case {
    const char* path;
    const char* description;
    const char* pattern;
  };
  // The whole extension is compared, so ".jpeg" falls through to all files although ".jpg" is
  // known, and so does a path without a dot.
  const Case cases[] = {
      {"/in/photo.JPG", "JPG 文件 (*.jpg) ", "*.jpg"},
      {"/in/a.tiff", "TIFF 文件 (*.tiff) ", "*.tiff"},
      {"/in/a.tif", "TIF 文件 (*.tif) ", "*.tif"},
      {"/in/b.Png", "PNG 文件 (*.png) ", "*.png"},
      {"/in/c.bmp", "BMP 文件 (*.bmp) ", "*.bmp"},
      {"/in/d.gif", "GIF 文件 (*.gif) ", "*.gif"},
      {"/in/e.pcx", "PCX 文件 (*.pcx) ", "*.pcx"},
      {"/in/f.WebP", "WEBP 文件 (*.webp) ", "*.webp"},
      {"/in/g.heic", "HEIC 文件 (*.heic) ", "*.heic"},
      {"/in/noextension", "所有文件 (*.*) ", "*.*"},
      {"/in/photo.jpeg", "所有文件 (*.*) ", "*.*"},
      // The extension runs from the folder's "." on and matches nothing.
      {"/in/my.jpg/picture", "所有文件 (*.*) ", "*.*"},
  };
  for (const Case& c : cases) {
    const SaveAsFilter filter = SaveAsFilterFor(c.path);
    EXPECT_STREQ(filter.description, c.description) << c.path;
    EXPECT_STREQ(filter.pattern, c.pattern) << c.path;
  }
  // The description already holds the pattern and ends with a space; NameFilterText adds the
  // pattern in brackets once more, which is why it appears twice.
  EXPECT_EQ(NameFilterText(SaveAsFilterFor("/in/photo.JPG")),
            QString::fromUtf8("JPG 文件 (*.jpg) (*.jpg)"));
}

// The main window's lists as the viewer changes them, recorded.
struct RecordedLists : MainWindowLists {
  // One list for the four kinds of call, so that a test can also compare the order in which
  // different calls came.
  std::vector<std::string> calls;
  void AddToSelected(const std::string& path) override { calls.push_back("add " + path); }
  void RemoveFromSelected(const std::string& path) override { calls.push_back("remove " + path); }
  void LeftFolder(const std::string& path) override { calls.push_back("left " + path); }
  void BackInFolder(const std::string& path) override { calls.push_back("back " + path); }
};

// Runs the file commands without a user. AnswerNextModal works the file dialogs, the hook answers
// the viewer's own message boxes, and the data home inside the test folder takes the trash, so a
// delete never reaches the real one.
class FileCommandsTest : public ViewerTest {
 protected:
  FileCommandsTest() { fs::create_directory(dir.File("data")); }

  // Each Open makes a new viewer, so the lists have to be attached again every time. They are
  // attached after it because only then is there a viewer to take them.
  CImageViewerDialog& OpenWithLists(ViewerMode mode, int start = 0) {
    Open(mode, start);
    viewer->SetMainLists(&lists);
    return *viewer;
  }
  void AddThree() {
    // The last argument varies the content: paths grows with each Add, so the files get 0, 1 and
    // 2. With equal content the tests could not tell a finished copy from an untouched target.
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
      Add(name, 40, 30, kFormatBmp, static_cast<uint32_t>(paths.size()));
  }
  // The path comes from the decoded picture and not from the list, so it shows whether the viewer
  // really moved on after an entry went. It is empty when there is no picture.
  std::string Shown() const { return viewer->Picture() ? viewer->Picture()->path : ""; }

  // Chooses the target in the next Save As dialog; confirms replacing a file.
  static void ChooseTarget(const std::string& target) {
    // The target is captured by value because the lambda runs only when the dialog opens, after
    // this function has returned.
    AnswerNextModal<QFileDialog>([target](QFileDialog& dialog) {
      // Replacing a file makes the dialog ask in a box of its own, from within accept(). The
      // answer must be waiting before that call. This box does not pass through the hook, so it
      // adds nothing to texts.
      if (fs::exists(target))
        AnswerNextModal<QMessageBox>(
            [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
      dialog.selectFile(Q(target));
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
  }

  // Message boxes: every text recorded, questions answered from answers
  // (Yes once they run out).
  std::vector<QString> texts;
  std::deque<QMessageBox::StandardButton> answers;
  // Declared after texts and answers, so it is destroyed before the members its lambda uses.
  ui::ScopedMessageBoxHook hook{[this](QWidget*, QMessageBox::Icon, const QString&,
                                       const QString& text, QMessageBox::StandardButtons buttons) {
    texts.push_back(text);
    // A box without a Yes button is a plain message: it gets Ok and uses up none of the prepared
    // answers.
    if (!buttons.testFlag(QMessageBox::Yes)) return QMessageBox::Ok;
    if (answers.empty()) return QMessageBox::Yes;
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
  }};
  ScopedDataHome dataHome{dir.File("data")};
  RecordedLists lists;
};

const QString kEmpty = QString::fromUtf8("没有可以显示的图像。");
QString TrashQuestion(const char* name) {
  return QString::fromUtf8("确实要把“%1”移到回收站吗?").arg(QString::fromUtf8(name));
}

TEST_F(FileCommandsTest, SaveAsOpensOnTheFileWithItsFilterAndAddsNoExtension) {
  const std::string source = Add("photo.JPG", 40, 30, kFormatJpeg);
  OpenWithLists(ViewerMode::FolderList);
  // Shows that the lambda ran. If no dialog opened, the expectations inside it would be passed
  // over in silence.
  bool checked = false;
  AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), QStringList{NameFilterText(SaveAsFilterFor(source))});
    EXPECT_EQ(dialog.directory().absolutePath(), Q(dir.Path()));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{Q(source)});
    // With a default suffix the dialog would turn "copy" into a name with an extension; without
    // one the file gets exactly the name that was chosen.
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    checked = true;
    dialog.selectFile(Q(dir.File("copy")));
    static_cast<QDialog&>(dialog).accept();
  });
  viewer->OnCommand(ids::kCopyTo);
  EXPECT_TRUE(checked);
  EXPECT_EQ(ReadFileBytes(dir.File("copy")), ReadFileBytes(source));
  // A copy leaves the viewed list alone, and the main window's lists hear nothing of it.
  EXPECT_EQ(paths, std::vector<std::string>{source});
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(lists.calls.empty());
}

TEST_F(FileCommandsTest, CopyReplacesATargetOnlyWhenComplete) {
  AddThree();
  OpenWithLists(ViewerMode::ResultList);
  const std::vector<uint8_t> target = ReadFileBytes(paths[1]);

  // The same path does nothing.
  ChooseTarget(paths[0]);
  viewer->CopyTo();
  EXPECT_TRUE(texts.empty());

  {
    // Steps are replaced only inside these braces. The failure comes at SyncData, before the
    // target has been replaced, so the old target must survive byte for byte. The same copy is
    // repeated after the block and then succeeds.
    RecordingCommitSteps steps;
    steps.before = [](const RecordingCommitSteps::Call& call) {
      return call.step == RecordingCommitSteps::Step::SyncData
                 ? std::error_code(ENOSPC, std::generic_category())
                 : std::error_code();
    };
    ChooseTarget(paths[1]);
    viewer->CopyTo();
  }
  ASSERT_EQ(texts.size(), 1u);
  // The message names the source without its folder, the target with its whole path, and the
  // reason that belongs to ENOSPC.
  EXPECT_EQ(texts[0],
            QString::fromUtf8("无法把“a.bmp”复制到“%1”: 磁盘空间不足。").arg(Q(paths[1])));
  EXPECT_EQ(ReadFileBytes(paths[1]), target);

  ChooseTarget(paths[1]);
  viewer->CopyTo();
  EXPECT_EQ(ReadFileBytes(paths[1]), ReadFileBytes(paths[0]));
  // The target was itself in the list, and it is neither added a second time nor does the viewer
  // move to it.
  EXPECT_EQ(paths.size(), 3u);
  EXPECT_EQ(viewer->Index(), 0);
}

TEST_F(FileCommandsTest, AMoveShowsTheNextPictureFirstAndTakesTheEntryOut) {
  AddThree();
  const std::vector<std::string> before = paths;
  // A move does not create missing folders, so the target folder has to be there first.
  fs::create_directory(dir.File("out"));
  OpenWithLists(ViewerMode::FolderList, 1);
  std::string shownWhileMoving;
  {
    RecordingCommitSteps steps;
    steps.before = [&](const RecordingCommitSteps::Call& call) {
      // Replace is the step that puts the target in its place. What the viewer shows at that
      // moment tells whether it left the picture before the move was carried out. The empty error
      // code lets the step go ahead.
      if (call.step == RecordingCommitSteps::Step::Replace) shownWhileMoving = Shown();
      return std::error_code();
    };
    ChooseTarget(dir.File("out/b.bmp"));
    viewer->MoveTo();
  }
  EXPECT_EQ(shownWhileMoving, before[2]);
  EXPECT_TRUE(fs::exists(dir.File("out/b.bmp")));
  EXPECT_FALSE(fs::exists(before[1]));
  EXPECT_EQ(paths, (std::vector<std::string>{before[0], before[2]}));
  EXPECT_EQ(lists.calls, std::vector<std::string>{"left " + before[1]});
  // Taking b out of a, b, c moves c from place 2 to place 1, so the index keeps its value while
  // the picture changes.
  EXPECT_EQ(viewer->Index(), 1);
  EXPECT_EQ(Shown(), before[2]);

  // From the last picture the first shows next.
  ChooseTarget(dir.File("out/c.bmp"));
  // Now c is the last of two entries, so the viewer goes round to a at index 0.
  viewer->MoveTo();
  EXPECT_EQ(paths, std::vector<std::string>{before[0]});
  EXPECT_EQ(viewer->Index(), 0);
  EXPECT_EQ(Shown(), before[0]);
  EXPECT_TRUE(texts.empty());
}

TEST_F(FileCommandsTest, AFailedMoveSaysWhyAndKeepsTheFileEverywhere) {
  AddThree();
  const std::vector<std::string> before = paths;
  OpenWithLists(ViewerMode::FolderList, 1);
  viewer->ZoomIn();
  // The folder does not exist, so the move cannot succeed.
  ChooseTarget(dir.File("no/such/folder/b.bmp"));
  viewer->MoveTo();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8("无法把“b.bmp”移动到“")))
      << texts[0].toStdString();
  EXPECT_TRUE(texts[0].endsWith(QString::fromUtf8("找不到文件或文件夹。")));
  // A move goes on to the next picture early, so a failed one has to end where it began: the same
  // entries, index 1 and b on show.
  EXPECT_EQ(paths, before);
  EXPECT_TRUE(fs::exists(before[1]));
  EXPECT_TRUE(lists.calls.empty());
  EXPECT_EQ(viewer->Index(), 1);
  EXPECT_EQ(Shown(), before[1]);
}

TEST_F(FileCommandsTest, DeleteTakesTheEntryOutOfTheListsOfItsMode) {
  struct Case {
    ViewerMode mode;
    // Only in the folder list does the main window hear that a file has left its folder.
    bool leavesFolder;
  };
  for (const Case c : {Case{ViewerMode::SelectedList, false}, Case{ViewerMode::FolderList, true},
                       Case{ViewerMode::ResultList, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Every pass writes the same three files again and starts with empty records, so nothing from
    // the mode before counts.
    paths.clear();
    lists.calls.clear();
    texts.clear();
    AddThree();
    const std::vector<std::string> before = paths;
    OpenWithLists(c.mode);
    Press(Qt::Key_Delete);  // in every mode, also where the menu has no "删除"
    EXPECT_EQ(texts, std::vector<QString>{TrashQuestion("a.bmp")});
    EXPECT_FALSE(fs::exists(before[0]));
    EXPECT_TRUE(fs::exists(dir.File("data/Trash/files/a.bmp")));
    // The list is the opener's own: the results list loses the entry too.
    EXPECT_EQ(paths, (std::vector<std::string>{before[1], before[2]}));
    // The selected images list keeps its row.
    EXPECT_EQ(lists.calls, c.leavesFolder ? std::vector<std::string>{"left " + before[0]}
                                          : std::vector<std::string>{});
    EXPECT_EQ(Shown(), before[1]);
    // The trashed file and its info entry are both taken away. Otherwise the next pass would find
    // the name a.bmp in use, and the check above could be met by the file of an earlier mode.
    fs::remove(dir.File("data/Trash/files/a.bmp"));
    fs::remove(dir.File("data/Trash/info/a.bmp.trashinfo"));
  }
}

TEST_F(FileCommandsTest, OpenedAloneOnlyItsOwnListChanges) {
  AddThree();
  const std::vector<std::string> before = paths;
  // Built by hand instead of through OpenWithLists, so no main lists are attached: delete, undo
  // and move all have to manage without them.
  viewer = std::make_unique<CImageViewerDialog>(store);
  viewer->SetPathList(&paths);
  viewer->SetWithoutMainWindow();
  viewer->show();
  viewer->DeleteCurrentFile();
  viewer->UndoDelete();
  EXPECT_EQ(paths, before);
  // The undo also brings a back on show, so it is a that moves and b and c that remain.
  ChooseTarget(dir.File("moved.bmp"));
  viewer->MoveTo();
  EXPECT_EQ(paths, (std::vector<std::string>{before[1], before[2]}));
}

TEST_F(FileCommandsTest, ADeclinedOrFailingDeleteKeepsTheEntry) {
  AddThree();
  const std::vector<std::string> before = paths;
  OpenWithLists(ViewerMode::FolderList);
  answers = {QMessageBox::No};
  viewer->DeleteCurrentFile();
  EXPECT_EQ(texts, std::vector<QString>{TrashQuestion("a.bmp")});  // no message after No
  EXPECT_TRUE(fs::exists(before[0]));

  // Removed behind the viewer's back.
  texts.clear();
  fs::remove(before[0]);
  viewer->DeleteCurrentFile();
  // The prepared answers are used up, so the question gets Yes, and the second text is the
  // failure.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], QString::fromUtf8("无法把“a.bmp”移到回收站: 找不到文件或文件夹。"));
  // A failed delete keeps the entry even though its file is gone, and records nothing that an undo
  // could try to put back.
  EXPECT_EQ(paths, before);
  EXPECT_TRUE(lists.calls.empty());
  EXPECT_EQ(viewer->Index(), 0);
  EXPECT_TRUE(viewer->IsOpenError());  // it shows as gone
  EXPECT_EQ(viewer->TrashedCount(), 0u);
}

TEST_F(FileCommandsTest, WithoutATrashDeleteAsksWhetherToDeleteForGood) {
  AddThree();
  const std::vector<std::string> before = paths;
  // A plain file stands where a folder would be needed, so nothing can be created below it and
  // there is no place for a trash. This data home replaces the fixture's for the rest of the test.
  ASSERT_TRUE(WriteFileBytes(dir.File("taken"), {0}));
  const ScopedDataHome noTrash(dir.File("taken/data"));
  OpenWithLists(ViewerMode::ResultList);
  const QString forGood = QString::fromUtf8("无法把“a.bmp”移到回收站。要永久删除它吗?");

  // Yes is for the trash question, No for deleting for good, so the file must stay.
  answers = {QMessageBox::Yes, QMessageBox::No};
  viewer->DeleteCurrentFile();
  EXPECT_EQ(texts, (std::vector<QString>{TrashQuestion("a.bmp"), forGood}));
  EXPECT_EQ(paths, before);
  EXPECT_TRUE(fs::exists(before[0]));

  texts.clear();
  // No answers are left, so both questions get Yes this time.
  viewer->DeleteCurrentFile();
  EXPECT_EQ(texts, (std::vector<QString>{TrashQuestion("a.bmp"), forGood}));
  EXPECT_FALSE(fs::exists(before[0]));
  EXPECT_EQ(paths, (std::vector<std::string>{before[1], before[2]}));
  EXPECT_EQ(viewer->TrashedCount(), 0u);  // nothing to put back
}

TEST_F(FileCommandsTest, RemovingTheOnlyEntryClosesTheViewer) {
  for (const int command : {ids::kDelete, ids::kMoveTo, ids::kRemoveFromList}) {
    SCOPED_TRACE(command);
    paths.clear();
    texts.clear();
    lists.calls.clear();
    // The command number in the name gives each pass a file of its own.
    const std::string only = Add("only" + std::to_string(command) + ".bmp", 40, 30);
    OpenWithLists(command == ids::kRemoveFromList ? ViewerMode::SelectedList
                                                  : ViewerMode::FolderList);
    // Prepared for the move alone, since the other two commands open no file dialog to use it up.
    if (command == ids::kMoveTo) ChooseTarget(dir.File("moved.bmp"));
    viewer->OnCommand(command);
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(viewer->result(), QDialog::Rejected);
    ASSERT_FALSE(texts.empty());
    // The last text is compared because a delete asks its question first; the notice about the
    // empty list comes after it.
    EXPECT_EQ(texts.back(), kEmpty);
    EXPECT_FALSE(viewer->Picture());
    // "left" for the delete and the move, "remove" for the list command.
    EXPECT_EQ(lists.calls.size(), 1u);
    // The list command leaves the file where it is.
    EXPECT_EQ(fs::exists(only), command == ids::kRemoveFromList);
  }
}

TEST_F(FileCommandsTest, TheListCommandsReachTheSelectedImagesList) {
  AddThree();
  const std::vector<std::string> before = paths;
  OpenWithLists(ViewerMode::FolderList, 1);
  viewer->OnCommand(ids::kAddToList);
  EXPECT_EQ(lists.calls, std::vector<std::string>{"add " + before[1]});
  // Adding to the selected images list changes neither the viewed list nor the position in it.
  EXPECT_EQ(viewer->Index(), 1);
  EXPECT_EQ(paths, before);

  lists.calls.clear();
  OpenWithLists(ViewerMode::SelectedList, 2);
  // Unlike a delete in this mode, which tells the main window nothing, this command reports the
  // removal, and the file itself stays.
  viewer->OnCommand(ids::kRemoveFromList);
  EXPECT_EQ(lists.calls, std::vector<std::string>{"remove " + before[2]});
  EXPECT_EQ(paths, (std::vector<std::string>{before[0], before[1]}));
  EXPECT_EQ(viewer->Index(), 0);  // from the last, the first
  EXPECT_TRUE(fs::exists(before[2]));
}

TEST_F(FileCommandsTest, ControlZPutsTrashedFilesBackAtTheirPlaces) {
  AddThree();
  const std::vector<std::string> before = paths;
  const std::vector<uint8_t> bytesOfB = ReadFileBytes(before[1]);
  OpenWithLists(ViewerMode::FolderList, 1);
  // Takes b from place 1 of a, b, c. Then c stands at place 1 of a, c, and the next press takes it
  // from there.
  Press(Qt::Key_Delete);
  Press(Qt::Key_Delete);  // now c, the last: a shows next
  ASSERT_EQ(paths, std::vector<std::string>{before[0]});
  EXPECT_EQ(viewer->TrashedCount(), 2u);

  // The last file trashed comes back first. That order makes the remembered places fit: c returns
  // to place 1 of a list holding only a, then b to place 1 of a, c, which gives a, b, c again.
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(paths, (std::vector<std::string>{before[0], before[2]}));
  EXPECT_EQ(viewer->Index(), 1);
  EXPECT_EQ(Shown(), before[2]);
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(paths, before);
  EXPECT_EQ(Shown(), before[1]);
  EXPECT_EQ(ReadFileBytes(before[1]), bytesOfB);
  // Putting a file back clears its info entry too, not just the file.
  EXPECT_TRUE(fs::is_empty(dir.File("data/Trash/files")));
  EXPECT_TRUE(fs::is_empty(dir.File("data/Trash/info")));
  EXPECT_EQ(lists.calls, (std::vector<std::string>{"left " + before[1], "left " + before[2],
                                                   "back " + before[2], "back " + before[1]}));
  Press(Qt::Key_Z, Qt::ControlModifier);  // nothing left to put back
  EXPECT_EQ(paths, before);
  EXPECT_EQ(texts.size(), 2u);  // the two questions
}

TEST_F(FileCommandsTest, ControlZLeavesAFileThatTookThePlace) {
  AddThree();
  const std::vector<std::string> before = paths;
  OpenWithLists(ViewerMode::ResultList);
  viewer->DeleteCurrentFile();
  // Another file now has the old name. Putting the trashed one back must not overwrite it, so its
  // single byte is checked after the attempt.
  ASSERT_TRUE(WriteFileBytes(before[0], {7}));
  texts.clear();
  viewer->UndoDelete();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], QString::fromUtf8("无法把“a.bmp”从回收站放回原处: 原位置已有同名文件。"));
  EXPECT_EQ(ReadFileBytes(before[0]), (std::vector<uint8_t>{7}));
  // A refused undo leaves the list as the delete left it, without an entry for a file that did not
  // come back.
  EXPECT_EQ(paths, (std::vector<std::string>{before[1], before[2]}));
  EXPECT_EQ(viewer->TrashedCount(), 1u);  // once the place is free it can come back
  fs::remove(before[0]);
  // The refused attempt did not use up the record, so the same command succeeds now that the name
  // is free.
  viewer->UndoDelete();
  EXPECT_EQ(paths, before);
}

}  // namespace
