/*
 * Runs real conversions through the progress dialog and checks its controls, log, stored settings
 * and output files. A test fills sources, stores its settings, builds the dialog from Job() and
 * opens it, then pumps events until the run has ended or a question is up. An output file that
 * exists beforehand makes the run ask about it, and this is how the tests hold a run at a known
 * file. The results vector belongs to the fixture and is filled by the run, so it can still be
 * read after the dialog is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "build_job.h"
#include "conversion_threads.h"
#include "convert_progress_dialog.h"
#include "dialog_builder.h"
#include "dialog_driver.h"
#include "file_exists_dialog.h"
#include "paths.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"
#include "test_images.h"

namespace ids = res::progress_dlg;
namespace fs = std::filesystem;

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
// The dialog's log ends its lines with CR LF, while the text view gives back plain LF, so the log
// is converted before the two are compared.
QString AsLines(QString log) { return log.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// A source logs its From line when it starts, and then either a To line once it is written or
// kMissing. The order of these pieces in an expected log therefore tells how far the run got.
std::string From(const std::string& path) { return "从: " + path + "\r\n"; }
std::string To(const std::string& path) { return "  到: " + path + "\r\n"; }
const std::string kMissing = "  错误: 文件不存在。\r\n";

class ProgressDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.File("in"));
    fs::create_directory(dir.File("out"));
    store = std::make_unique<SettingsStore>(Text(dir.File("settings.ini")));
  }
  // A stopped run may still be finishing its file; it must end before its
  // folder goes.
  void TearDown() override { WaitForConversionThreads(); }

  std::string In(const std::string& name) const { return dir.File("in/" + name); }
  std::string Out(const std::string& name) const { return dir.File("out/" + name); }

  // A small BMP source; the run converts it to PNG in "out".
  std::string AddSource(const std::string& name) {
    std::string path = In(name + ".bmp");
    EXPECT_TRUE(
        MakePlasma(32, 24, static_cast<uint32_t>(sources.size() + 1)).Save(path, kFormatBmp));
    sources.push_back(path);
    return path;
  }
  // Queues a path without creating the file, so the run reports an error there and goes on without
  // a question.
  void AddMissingSource(const std::string& name) { sources.push_back(In(name + ".bmp")); }

  // The job is given the fixture's own results, not a list of its own; the viewer test below
  // relies on seeing this very vector.
  ConversionJob Job() {
    StartDialogValues values;
    values.nFormatIndex = OutputFormat::Png;
    values.strFormatText = "PNG";
    values.destination = dir.File("out");
    values.nQuality = 90;
    values.selectedPaths = sources;
    return BuildJob(values, results);
  }

  // Call this before the dialog is built if its starting state is to depend on the value.
  void Store(const settings::IntSetting& setting, int value) {
    settings::Write(*store, setting, value);
  }
  int Stored(const settings::IntSetting& setting) const { return settings::Read(*store, setting); }

  static QPushButton* Button(const QDialog& dialog, int id) {
    return res::FindControlAs<QPushButton>(dialog, id);
  }
  static QPlainTextEdit* LogView(const QDialog& dialog) {
    return res::FindControlAs<QPlainTextEdit>(dialog, ids::kLog);
  }
  // True once the run has ended: the dialog closed, or it shows "退出".
  static bool Ended(const CConvertProgressDialog& dialog) {
    // A dialog that was not opened is invisible too and would count as ended, so open() has to
    // come before any wait for the end.
    return !dialog.isVisible() || Button(dialog, ids::kStop)->text() == QStringLiteral("退出");
  }
  // Waits for the end of the run; a bound against a hang, not a speed test.
  static bool WaitForEnd(const CConvertProgressDialog& dialog) {
    return QTest::qWaitFor([&] { return Ended(dialog); }, 120000);
  }
  static CFileExistsDialog* OpenQuestion(const CConvertProgressDialog& dialog) {
    // findChildren also returns hidden dialogs, so a question that was answered but still exists
    // must be passed over.
    for (auto* question : dialog.findChildren<CFileExistsDialog*>())
      if (question->isVisible()) return question;
    return nullptr;
  }

  TempDir dir;
  std::unique_ptr<SettingsStore> store;
  std::vector<std::string> sources;
  std::vector<std::string> results;
};

}  // namespace

TEST_F(ProgressDialogTest, ClosesByItselfWhenAsked) {
  for (const char* name : {"a", "b", "c"}) AddSource(name);
  // Nothing is stored beforehand, so this run shows the defaults: the dialog closes at the end and
  // the details stay closed.
  CConvertProgressDialog dialog(Job(), *store);
  dialog.open();
  ASSERT_TRUE(WaitForEnd(dialog));
  EXPECT_FALSE(dialog.isVisible());
  // A run that succeeds and closes by itself still gives Rejected, so the result code says nothing
  // about success; the files and the results list do.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(results, (std::vector<std::string>{Out("a.PNG"), Out("b.PNG"), Out("c.PNG")}));
  for (const std::string& output : results) EXPECT_TRUE(fs::exists(output)) << output;
  EXPECT_EQ(Stored(settings::kAutoClose), 1);
  EXPECT_EQ(Stored(settings::kProgress), 0);
}

TEST_F(ProgressDialogTest, StaysOpenWhenNotAskedAndShowsTheWholeLogWhenDetailsOpen) {
  Store(settings::kAutoClose, 0);
  for (const char* name : {"a", "b", "c"}) AddSource(name);
  CConvertProgressDialog dialog(Job(), *store);
  // Taken while the details are still closed. One pixel of the closed height is worth about three
  // of the full one, for instance 150 gives 454 and 151 gives 457, hence the tolerance of 4
  // further down.
  const int fullHeight = dialog.height() * 100 / 33;  // closed details keep about a third
  dialog.open();
  ASSERT_TRUE(WaitForEnd(dialog));
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(res::FindControlAs<QLabel>(dialog, ids::kStatus)->text(),
            QStringLiteral("转换已完成。"));
  EXPECT_TRUE(Button(dialog, ids::kViewResults)->isEnabled());
  EXPECT_EQ(res::FindControlAs<QProgressBar>(dialog, ids::kProgressBar)->value(), 100);
  EXPECT_TRUE(LogView(dialog)->toPlainText().isEmpty()) << "closed details leave the view alone";

  // The summary is set off by an empty line and has no line end of its own, so the log stops right
  // after its full stop.
  const std::string expectedLog = From(sources[0]) + To(Out("a.PNG")) + From(sources[1]) +
                                  To(Out("b.PNG")) + From(sources[2]) + To(Out("c.PNG")) +
                                  "\r\n总计文件: 3; 已转换: 3; 错误: 0。";
  EXPECT_EQ(dialog.Log(), Text(expectedLog));

  // The view was empty until now, so this click has to fill it with everything logged during the
  // run.
  Button(dialog, ids::kDetails)->click();
  EXPECT_EQ(Button(dialog, ids::kDetails)->text(), QStringLiteral("<< 详细信息"));
  EXPECT_EQ(LogView(dialog)->toPlainText(), AsLines(dialog.Log()));
  EXPECT_NEAR(dialog.height(), fullHeight, 4);

  Button(dialog, ids::kStop)->click();  // "退出"
  EXPECT_FALSE(dialog.isVisible());
  // Leaving the dialog stores whether the details were open: 1 here after the click, where the
  // first test ends with 0.
  EXPECT_EQ(Stored(settings::kProgress), 1);
  EXPECT_EQ(Stored(settings::kAutoClose), 0);
}

TEST_F(ProgressDialogTest, OpenDetailsFollowTheRunAndReopenAtTheirScrollPosition) {
  Store(settings::kAutoClose, 0);
  Store(settings::kProgress, 1);
  for (int i = 0; i < 10; ++i) AddSource("s" + std::to_string(i));
  // Missing files are a cheap way to a long log: with the 10 real ones they make the 70 of the
  // summary and enough lines to scroll.
  for (int i = 0; i < 60; ++i) AddMissingSource("gone" + std::to_string(i));
  CConvertProgressDialog dialog(Job(), *store);
  EXPECT_EQ(Button(dialog, ids::kDetails)->text(), QStringLiteral("<< 详细信息"));
  dialog.open();
  ASSERT_TRUE(WaitForEnd(dialog));
  EXPECT_EQ(LogView(dialog)->toPlainText(), AsLines(dialog.Log()));
  EXPECT_TRUE(dialog.Log().endsWith(QStringLiteral("总计文件: 70; 已转换: 10; 错误: 60。")));

  QScrollBar* scroll = LogView(dialog)->verticalScrollBar();
  // With a shorter log setValue(7) would be cut to the maximum, and the position checked below
  // would be another one.
  ASSERT_GT(scroll->maximum(), 7);
  scroll->setValue(7);
  Button(dialog, ids::kDetails)->click();
  EXPECT_EQ(Button(dialog, ids::kDetails)->text(), QStringLiteral("详细信息 >>"));
  Button(dialog, ids::kDetails)->click();
  EXPECT_EQ(scroll->value(), 7);
  EXPECT_EQ(LogView(dialog)->toPlainText(), AsLines(dialog.Log()));
}

TEST_F(ProgressDialogTest, NoFileWrittenLeavesViewResultsDisabled) {
  Store(settings::kAutoClose, 0);
  AddMissingSource("gone1");
  AddMissingSource("gone2");
  CConvertProgressDialog dialog(Job(), *store);
  dialog.open();
  ASSERT_TRUE(WaitForEnd(dialog));
  // There are no results to view, although the run itself went to its end and wrote a summary.
  EXPECT_FALSE(Button(dialog, ids::kViewResults)->isEnabled());
  EXPECT_EQ(dialog.Log(), Text(From(sources[0]) + kMissing + From(sources[1]) + kMissing +
                               "\r\n总计文件: 2; 已转换: 0; 错误: 2。"));
  EXPECT_TRUE(results.empty());
}

TEST_F(ProgressDialogTest, ConflictsAreAnsweredThroughTheQuestion) {
  struct Case {
    const char* name;
    int button;
    bool remember;
    int questions;
    std::vector<std::string> outputs;  // the results, in order
    bool summary;
  };
  namespace fe = res::file_exists_dlg;
  // A remembered answer settles the second conflict as well, so one question covers two files.
  // Without it each file asks for itself. Cancel ends the whole run at the first question, with no
  // results and no summary.
  const std::vector<Case> cases = {
      {"rename, remembered", fe::kAutoRename, true, 1, {"a_001.PNG", "b_001.PNG"}, true},
      {"overwrite each", fe::kOverwrite, false, 2, {"a.PNG", "b.PNG"}, true},
      {"cancel", res::kIdCancel, false, 1, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sources.clear();
    fs::remove_all(dir.File("out"));
    fs::create_directory(dir.File("out"));
    for (const char* name : {"a", "b"}) {
      AddSource(name);
      // These three bytes cause the conflict and also serve as a marker: a size above 3 later
      // means that a new file was written, and the same bytes mean that the old one was left
      // alone.
      ASSERT_TRUE(WriteFileBytes(Out(std::string(name) + ".PNG"), {'o', 'l', 'd'}));
    }
    CConvertProgressDialog dialog(Job(), *store);
    dialog.open();
    int questions = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // The wait calls this again and again between events, so questions are answered as they
          // appear. The click must hide the question before the next call, or it would be counted
          // twice.
          if (CFileExistsDialog* question = OpenQuestion(dialog)) {
            ++questions;
            res::FindControlAs<QCheckBox>(*question, fe::kRemember)->setChecked(c.remember);
            res::FindControlAs<QPushButton>(*question, c.button)->click();
          }
          return Ended(dialog);
        },
        120000));
    EXPECT_EQ(questions, c.questions);
    std::vector<std::string> expected;
    for (const std::string& name : c.outputs) expected.push_back(Out(name));
    // The list is not cleared between the cases, so the cancel case also requires that a new job
    // starts with an empty one: the case before it left two entries.
    EXPECT_EQ(results, expected);
    for (const std::string& output : expected) EXPECT_GT(fs::file_size(output), 3u) << output;
    EXPECT_EQ(dialog.Log().contains(QStringLiteral("总计文件")), c.summary);
    if (!c.summary) {
      EXPECT_EQ(dialog.Log(), Text(From(sources[0])));
      EXPECT_EQ(ReadFileBytes(Out("a.PNG")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    // The next case deletes the output folder, which a worker still writing there would disturb.
    WaitForConversionThreads();
  }
}

TEST_F(ProgressDialogTest, StopEndsTheRunAtOnceAndKeepsWhatWasWritten) {
  enum class How { StopButton, Closed, Destroyed };
  // All three ways out must have the same effect: a is kept, b stays as it was and c is not begun.
  for (const How how : {How::StopButton, How::Closed, How::Destroyed}) {
    SCOPED_TRACE(static_cast<int>(how));
    sources.clear();
    results.clear();
    fs::remove_all(dir.File("out"));
    fs::create_directory(dir.File("out"));
    for (const char* name : {"a", "b", "c"}) AddSource(name);
    // The question about b holds the worker, so the stop comes mid-run.
    ASSERT_TRUE(WriteFileBytes(Out("b.PNG"), {'o', 'l', 'd'}));

    auto dialog = std::make_unique<CConvertProgressDialog>(Job(), *store);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenQuestion(*dialog) != nullptr; }, 120000));
    // Copied before the stop, because in the Destroyed case there is no dialog left to ask
    // afterwards.
    const QString log = dialog->Log();
    switch (how) {
      case How::StopButton: Button(*dialog, ids::kStop)->click(); break;
      case How::Closed: dialog->reject(); break;
      case How::Destroyed: dialog.reset(); break;
    }
    if (dialog) {
      EXPECT_FALSE(dialog->isVisible());
      EXPECT_EQ(OpenQuestion(*dialog), nullptr);
    }
    // The order matters: once the workers have ended, whatever they still posted is queued, and
    // pumping events then delivers it. Only after that does an unchanged log show that late
    // reports are dropped.
    WaitForConversionThreads();
    QCoreApplication::processEvents();
    if (dialog) {
      EXPECT_EQ(dialog->Log(), log) << "nothing is logged after the stop";
    }
    // The run was stopped at the question about b, so b has its From line but no To line.
    EXPECT_EQ(log, Text(From(sources[0]) + To(Out("a.PNG")) + From(sources[1])));
    EXPECT_EQ(results, std::vector<std::string>{Out("a.PNG")});
    EXPECT_FALSE(fs::exists(Out("c.PNG"))) << "no file starts after the stop";
    EXPECT_EQ(ReadFileBytes(Out("b.PNG")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

TEST_F(ProgressDialogTest, StatusLineGainsAFullStopEveryFourFiles) {
  struct Case {
    int file;  // 1-based: the file whose output exists, where the run waits
    int stops;
  };
  // The cases fit (file % 25) / 4 in whole numbers: file 9 gives 2 and file 24 gives 6, then file
  // 25 starts again at 0 and file 29 is back at 1.
  for (const Case c : {Case{3, 0}, Case{4, 1}, Case{9, 2}, Case{24, 6}, Case{25, 0}, Case{29, 1}}) {
    SCOPED_TRACE(c.file);
    sources.clear();
    // The files before the last one are missing and pass without a question, so the run comes to
    // rest exactly at number c.file.
    for (int i = 1; i < c.file; ++i) AddMissingSource("gone" + std::to_string(i));
    AddSource("last");
    ASSERT_TRUE(WriteFileBytes(Out("last.PNG"), {'o', 'l', 'd'}));
    CConvertProgressDialog dialog(Job(), *store);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenQuestion(dialog) != nullptr; }, 120000));
    EXPECT_EQ(res::FindControlAs<QLabel>(dialog, ids::kStatus)->text(),
              QStringLiteral("正在转换文件。请稍等") + QString(c.stops, QLatin1Char('.')));
    dialog.reject();
    WaitForConversionThreads();
  }
}

TEST_F(ProgressDialogTest, ViewResultsShowsTheGrowingListAndTheEndIsToldOverIt) {
  // a is written, then the question about b holds the run: the viewer opens
  // in the middle of it.
  for (const char* name : {"a", "b", "c"}) AddSource(name);
  ASSERT_TRUE(WriteFileBytes(Out("b.PNG"), {'o', 'l', 'd'}));
  RecordedMessages messages;
  CConvertProgressDialog dialog(Job(), *store);
  const std::vector<std::string>* shown = nullptr;
  bool flaggedOpen = false;
  std::vector<size_t> sizes;  // of the viewer's list, at its start and its end
  // Takes the place of the viewer and runs inside the click on the button. Its own wait pumps
  // events, so the conversion goes on while the viewer counts as open.
  dialog.SetViewerRunner([&](SettingsStore&, const ViewerRequest& request) {
    shown = request.paths;
    // Has to be read in here, since the flag is down again by the time the click returns.
    flaggedOpen = dialog.IsViewerOpen();
    EXPECT_EQ(request.mode, ViewerMode::ResultList);
    sizes.push_back(request.paths->size());
    // While the user looks, the question is answered and the run ends.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          if (CFileExistsDialog* question = OpenQuestion(dialog))
            res::FindControlAs<QPushButton>(*question, res::file_exists_dlg::kOverwrite)->click();
          // The message about the end finishes the wait; it comes while the viewer is still open.
          return !messages.Texts().empty();
        },
        120000));
    sizes.push_back(request.paths->size());
  });
  dialog.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return OpenQuestion(dialog) != nullptr; }, 120000));
  Button(dialog, ids::kViewResults)->click();
  EXPECT_EQ(shown, &results);
  EXPECT_TRUE(flaggedOpen);
  EXPECT_FALSE(dialog.IsViewerOpen());
  // The viewer looks at the live list: only a was written when it opened, and b and c were added
  // under the same pointer.
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 3}));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            QStringLiteral("转换已完成。\n\n总计文件: 3; 已转换: 3; 错误: 0。"));
  EXPECT_FALSE(dialog.isVisible()) << "closed by itself meanwhile";
}
