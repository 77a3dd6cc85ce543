/*
 * Drives the whole main dialog through its controls and checks what comes out: control states,
 * message boxes, stored settings, and the jobs or viewers asked for. A typical test opens a dialog
 * over the fixture's store, clicks, types or chooses, and then reads what the fixture recorded.
 * Options are stored before the dialog opens because its controls are filled at that point, and
 * messages are cleared between steps so that a comparison covers one action. Two tests build the
 * dialog directly and let real conversions write files into a temporary directory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "about_dialog.h"
#include "conversion_threads.h"
#include "dialog_builder.h"
#include "dialog_driver.h"
#include "folder_dialog.h"
#include "font_dialog.h"
#include "image/qt_bridge.h"
#include "main_dialog_fixture.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"
#include "test_images.h"
#include "up_down_control.h"

TEST_F(MainDialogTest, FirstStartShowsTheDefaults) {
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), Q("Quorvane 2.72"));
  EXPECT_FALSE(dialog->windowIcon().isNull());
  EXPECT_EQ(Control<QComboBox>(*dialog, ids::kFormat)->currentIndex(), 0);
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kWidth)->text(), Q("800"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kHeight)->text(), Q("600"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kQuality)->text(), Q("95"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kPrefix)->text(), Q("pic"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kSuffix)->text(), QString());
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kStartNumber)->text(), Q("1"));
  EXPECT_EQ(Control<QComboBox>(*dialog, ids::kResizeType)->currentIndex(), 0);
  EXPECT_EQ(res::FindRadioGroup(*dialog, ids::kRotateMinus90)->checkedId(), 0);
  auto* destination = Control<QComboBox>(*dialog, ids::kDestination);
  ASSERT_EQ(destination->count(), 1);
  EXPECT_EQ(destination->currentText(), Q("源目录"));
  for (const int id : {ids::kRotate, ids::kRename, ids::kResize, ids::kStamp})
    EXPECT_FALSE(Control<QCheckBox>(*dialog, id)->isChecked()) << id;
  // Disabled for two different reasons: the first four belong to check boxes that are off, while
  // the quality edit follows the format, and format 0 uses no quality.
  for (const int id : {ids::kRotate90, ids::kPrefix, ids::kWidth, ids::kStampText, ids::kQuality})
    EXPECT_FALSE(Enabled(*dialog, id)) << id;

  // Only height, weight and face of the default font are fixed; the remaining fields come from the
  // dialog's own font, so the expected value starts from there. A negative lfHeight is a character
  // height, here 16 pixels, and 400 is the normal weight.
  LogFont expected = LogFontFromQFont(dialog->font());
  expected.lfHeight = -16;
  expected.lfWeight = 400;
  expected.lfFaceName = "MS Sans Serif";
  EXPECT_EQ(dialog->WatermarkFont(), expected);
  EXPECT_EQ(dialog->WatermarkColour(), 0u);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_TRUE(StoredKeys().isEmpty()) << "opening writes nothing";
}

// The stored numbers differ from the defaults seen in FirstStartShowsTheDefaults, so a control
// that ignored the store would fail here.
TEST_F(MainDialogTest, StoredOptionsAreShownAndTheirRulesApplied) {
  Store(settings::kRename, 1);
  Store(settings::kResize, 1);
  Store(settings::kResizeType, 3);
  Store(settings::kWidth, 1024);
  Store(settings::kRotate, 1);
  Store(settings::kRotateType, 2);
  Store(settings::kStamp, 1);
  Store(settings::kFormatType, 6);
  Store(settings::kOutputQuality, 80);
  settings::Write(*store, settings::kRenamePrefix, Q("照片_"));
  settings::Write(*store, settings::kStampText, Q("© 2026"));
  // Only blue is stored. Red and green fall back to 0, which is why the colour read below is
  // MakeColorRef(0, 0, 255).
  Store(settings::kFontColourBlue, 255);
  auto dialog = Open();

  EXPECT_EQ(Control<QComboBox>(*dialog, ids::kFormat)->currentText(), Q("TIF"));
  EXPECT_EQ(Control<QComboBox>(*dialog, ids::kResizeType)->currentIndex(), 3);
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kWidth)->text(), Q("1024"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kPrefix)->text(), Q("照片_"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kStampText)->text(), Q("© 2026"));
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kQuality)->text(), Q("80"));
  EXPECT_EQ(res::FindRadioGroup(*dialog, ids::kRotateMinus90)->checkedId(), 2);
  EXPECT_EQ(dialog->WatermarkColour(), MakeColorRef(0, 0, 255));
  // The four check boxes are on and format 6 uses a quality, so members of each dependent group
  // must be enabled without a single click.
  for (const int id : {ids::kRotate180, ids::kSuffix, ids::kHeight, ids::kSharpen, ids::kFont,
                       ids::kQuality, ids::kQualitySpin, ids::kQualityLabel})
    EXPECT_TRUE(Enabled(*dialog, id)) << id;
  // The up-down runs from 1 to 100 from the stored quality.
  auto* spin = dynamic_cast<res::UpDownControl*>(Control(*dialog, ids::kQualitySpin));
  // Fatal on purpose: the cast gives null for a control of another class, and the reads below go
  // through the pointer.
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->Lower(), 1);
  EXPECT_EQ(spin->Upper(), 100);
  EXPECT_EQ(spin->Pos(), 80);
  // The rules' focus goes, but the dialog starts on its first control.
  EXPECT_EQ(dialog->focusWidget(), Control(*dialog, ids::kFolderTree));
}

TEST_F(MainDialogTest, CheckBoxesEnableTheirControls) {
  struct Case {
    int checkBox;
    std::vector<int> controls;
    int focused;  // the edit that takes the focus with its text selected, or 0
  };
  // The third member is 0 for rotate and resize, whose boxes have no edit to jump to; the focus
  // check is skipped for them.
  const Case cases[] = {
      {ids::kRotate, {ids::kRotateMinus90, ids::kRotate90, ids::kRotate180}, 0},
      {ids::kResize,
       {ids::kResizeType, ids::kWidth, ids::kHeight, ids::kResizeTypeLabel, ids::kWidthLabel,
        ids::kHeightLabel, ids::kSharpen, ids::kDontEnlarge},
       0},
      {ids::kStamp, {ids::kStampText, ids::kFont, ids::kStampTextLabel}, ids::kStampText},
      {ids::kRename,
       {ids::kPrefix, ids::kSuffix, ids::kStartNumber, ids::kPrefixLabel, ids::kStartNumberLabel,
        ids::kSuffixLabel},
       ids::kPrefix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checkBox);
    // Gives the stamp edit some text. With an empty edit the comparison of selected text and text
    // would hold even if nothing had been selected. The prefix needs no such help, as it defaults
    // to "pic".
    settings::Write(*store, settings::kStampText, Q("text"));
    // A new dialog for each case keeps the boxes independent: a control enabled here can only owe
    // it to the one box clicked.
    auto dialog = Open();
    dialog->show();
    auto* box = Control<QCheckBox>(*dialog, c.checkBox);
    box->click();
    for (const int id : c.controls) EXPECT_TRUE(Enabled(*dialog, id)) << id;
    if (c.focused) {
      auto* edit = Control<QLineEdit>(*dialog, c.focused);
      EXPECT_EQ(dialog->focusWidget(), edit);
      EXPECT_EQ(edit->selectedText(), edit->text());
    }
    box->click();
    for (const int id : c.controls) EXPECT_FALSE(Enabled(*dialog, id)) << id;
  }
}

TEST_F(MainDialogTest, ResizeTypeRuleAppliesOnlyWhenTheTypeChanges) {
  Store(settings::kResize, 1);
  Store(settings::kResizeType, 1);  // "限制宽度"
  auto dialog = Open();
  // Not applied at start: both enabled although the type limits the width.
  EXPECT_TRUE(Enabled(*dialog, ids::kWidth));
  EXPECT_TRUE(Enabled(*dialog, ids::kHeight));

  struct Step {
    int type;
    bool width;
    bool height;
  };
  // The stored type is 1, so the walk begins with 2 to make the first step a real change. Type 2
  // leaves only the height enabled, type 1 only the width, 0 and 3 both. Going back and forth also
  // shows that an edit disabled by one step is enabled again by a later one, such as the width
  // from 2 to 1.
  for (const Step step : {Step{2, false, true}, Step{1, true, false}, Step{0, true, true},
                          Step{1, true, false}, Step{3, true, true}, Step{2, false, true}}) {
    SCOPED_TRACE(step.type);
    Choose(*dialog, ids::kResizeType, step.type);
    EXPECT_EQ(Enabled(*dialog, ids::kWidth), step.width);
    EXPECT_EQ(Enabled(*dialog, ids::kHeight), step.height);
  }
  // A click on "调整大小" enables both again, whatever the type.
  Control<QCheckBox>(*dialog, ids::kResize)->click();
  // The first click turned resizing off, this one turns it on again. The type is still 2, for
  // which the rule had disabled the width, so the width check below shows that the type is not
  // consulted.
  Control<QCheckBox>(*dialog, ids::kResize)->click();
  EXPECT_TRUE(Enabled(*dialog, ids::kWidth));
  EXPECT_TRUE(Enabled(*dialog, ids::kHeight));
}

TEST_F(MainDialogTest, QualityIsEnabledForJpgTifWebpAndAvifOnly) {
  // Index 1 is JPG, and 6, 7 and 8 are TIF, WEBP and AVIF. The indexes between them, and 0, use no
  // quality.
  auto usesQuality = [](int format) { return format == 1 || format >= 6; };
  for (int format = 0; format <= 8; ++format) {
    SCOPED_TRACE(format);
    const bool expected = usesQuality(format);
    Store(settings::kFormatType, format);
    auto dialog = Open();
    for (const int id : {ids::kQualityLabel, ids::kQuality, ids::kQualitySpin})
      EXPECT_EQ(Enabled(*dialog, id), expected) << "at start, " << id;
    // Mirrors the index so that one loop covers changes in both directions: 2 becomes 6 and
    // enables the controls, 6 becomes 2 and disables them, 1 becomes 7 and keeps them enabled. At
    // 4 the choice stays the same.
    Choose(*dialog, ids::kFormat, 8 - format);
    const bool afterChange = usesQuality(8 - format);
    for (const int id : {ids::kQualityLabel, ids::kQuality, ids::kQualitySpin})
      EXPECT_EQ(Enabled(*dialog, id), afterChange) << "after a change, " << id;
  }
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(MainDialogTest, FormatChangeValidatesEveryNumber) {
  auto dialog = Open();
  // Resizing is off, so the width edit is disabled, yet its text is still validated when the
  // format changes.
  SetText(*dialog, ids::kWidth, "12a");
  Choose(*dialog, ids::kFormat, 1);
  EXPECT_EQ(messages.Texts(), std::vector<QString>{kNotInteger});
  EXPECT_EQ(messages.Captions(), std::vector<QString>{Q("Quorvane")});
  // The rule still follows the format read before the failing edit.
  EXPECT_TRUE(Enabled(*dialog, ids::kQuality));
}

TEST_F(MainDialogTest, StoredQualityOutOfRangeIsShownAndRefused) {
  Store(settings::kOutputQuality, 101);
  auto dialog = Open();
  EXPECT_EQ(Control<QLineEdit>(*dialog, ids::kQuality)->text(), Q("101"));
  EXPECT_EQ(messages.Texts(), std::vector<QString>{kQualityRange}) << "already while opening";

  // Opening has already left one message. Without this the comparison after the click would see
  // two.
  messages.Clear();
  Select(*dialog, {"/in/a.jpg"});
  Control<QPushButton>(*dialog, ids::kStart)->click();
  EXPECT_EQ(messages.Texts(), std::vector<QString>{kQualityRange});
  EXPECT_TRUE(jobs.empty());
  // This is the key the test stored itself, so the refused Start has written nothing.
  EXPECT_EQ(StoredKeys(), QStringList{Q("Settings2/Output Quality")});
}

TEST_F(MainDialogTest, StartAndPreviewNeedSelectedFiles) {
  auto dialog = Open();
  for (const int command : {ids::kStart, ids::kPreview}) {
    SCOPED_TRACE(command);
    // Each button must give exactly one message of its own, so the one from the previous pass has
    // to go first.
    messages.Clear();
    Control<QPushButton>(*dialog, command)->click();
    EXPECT_EQ(messages.Texts(), std::vector<QString>{kSelectFirst});
    EXPECT_EQ(messages.Captions(), std::vector<QString>{Q("Quorvane")});
  }
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(viewers.empty());
  EXPECT_TRUE(StoredKeys().isEmpty());
}

TEST_F(MainDialogTest, StartStopsAtAValueThatFailsValidation) {
  struct Case {
    int edit;
    const char* text;
    QString message;
  };
  // 2147483648 is one above the largest 32-bit int, yet it has to be reported as a size out of
  // range and not as a missing integer. An empty edit does count as not an integer.
  const Case cases[] = {
      {ids::kWidth, "12a", kNotInteger}, {ids::kWidth, "2147483648", kSizeRange},
      {ids::kHeight, "-1", kSizeRange},  {ids::kQuality, "101", kQualityRange},
      {ids::kQuality, "", kNotInteger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.Clear();
    auto dialog = Open();
    dialog->show();
    Select(*dialog, {"/in/a.jpg"});
    // Turning resizing on enables the width and height edits, and format 1 enables the quality
    // edit. A disabled edit could not take the focus that is checked below.
    Control<QCheckBox>(*dialog, ids::kResize)->click();
    Choose(*dialog, ids::kFormat, 1);
    // Comes after the format choice, because a format change validates the numbers too and would
    // add a message before Start is clicked.
    SetText(*dialog, c.edit, c.text);
    Control<QPushButton>(*dialog, ids::kStart)->click();
    EXPECT_EQ(messages.Texts(), std::vector<QString>{c.message});
    EXPECT_EQ(dialog->focusWidget(), Control(*dialog, c.edit));
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(StoredKeys().isEmpty());
  }
}

TEST_F(MainDialogTest, StartWritesTheOptionsInOrder) {
  const std::vector<std::string> expected = {
      "m_bResize",      "m_bRotate",     "m_bStamp",      "m_bSharpen",
      "m_bDontEnlarge", "m_nFormatType", "m_nResizeType", "m_nWidth",
      "m_nHeight",      "m_nrotateType", "OutDir",        "StampText",
      "RenamePrefix",   "RenameSuffix",  "m_bRename",     "Output Quality"};
  std::vector<std::string> names;
  // Default values will do, as only the names and their order are compared. The list has 16
  // entries; the OutputDir1 key that a Start also stores is not one of them.
  for (const settings::NamedValue& value : StartOptionValues(MainDialogValues{}))
    names.emplace_back(value.name);
  EXPECT_EQ(names, expected);
}

TEST_F(MainDialogTest, StartReadsKeepMetadataEachTime) {
  auto dialog = Open();
  Select(*dialog, {"/in/a.jpg"});
  Control<QPushButton>(*dialog, ids::kStart)->click();
  // The first job ran without a stored key and so with the default, which is on. The second must
  // see the 0 although the dialog was not reopened, so this option may not be read once and kept.
  Store(settings::kKeepMetadata, 0);  // changed while the window is open
  Control<QPushButton>(*dialog, ids::kStart)->click();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(jobs[0].options.bKeepMetadata);
  EXPECT_FALSE(jobs[1].options.bKeepMetadata);
}

TEST_F(MainDialogTest, StartStoresTheOptionsAndRunsTheJob) {
  auto dialog = Open();
  // The same file is listed twice on purpose: the job takes the sources in list order and keeps
  // duplicates.
  Select(*dialog, {"/in/a.jpg", "/in/b.png", "/in/a.jpg"});
  Control<QCheckBox>(*dialog, ids::kRename)->click();
  SetText(*dialog, ids::kPrefix, "p_");
  SetText(*dialog, ids::kSuffix, "_s");
  // The start number is read more leniently than the sizes: the leading digits count, so "12ab"
  // becomes 12, while "12a" as a width is refused.
  SetText(*dialog, ids::kStartNumber, "12ab");
  Control<QCheckBox>(*dialog, ids::kResize)->click();
  Choose(*dialog, ids::kResizeType, 1);
  SetText(*dialog, ids::kWidth, "640");
  // Type 1 has just disabled the height edit, but its text is still read, so 480 reaches both the
  // job and the store.
  SetText(*dialog, ids::kHeight, "480");
  Control<QCheckBox>(*dialog, ids::kSharpen)->click();
  Control<QCheckBox>(*dialog, ids::kRotate)->click();
  Control<QAbstractButton>(*dialog, ids::kRotate90)->click();
  Control<QCheckBox>(*dialog, ids::kStamp)->click();
  SetText(*dialog, ids::kStampText, "水印");
  Choose(*dialog, ids::kFormat, 4);
  // The format chosen above is GIF, for which the quality edit is disabled. Its 70 is passed on
  // and stored all the same.
  SetText(*dialog, ids::kQuality, "70");
  Control<QPushButton>(*dialog, ids::kStart)->click();

  EXPECT_TRUE(messages.Texts().empty());
  ASSERT_EQ(jobs.size(), 1u);
  const ConversionJob& job = jobs[0];
  EXPECT_EQ(job.sources, (std::vector<std::string>{"/in/a.jpg", "/in/b.png", "/in/a.jpg"}));
  // The job points at the dialog's own results list, and further down at its own font, instead of
  // holding copies. The dialog must therefore outlive a running job.
  EXPECT_EQ(job.pResults, &dialog->Results());
  const ConversionOptions& o = job.options;
  EXPECT_TRUE(o.bRename());
  EXPECT_EQ(o.szPrefix, "p_");
  EXPECT_EQ(o.szSuffix, "_s");
  EXPECT_EQ(o.nStartNumber, 12);
  EXPECT_TRUE(o.bResize());
  EXPECT_EQ(o.nResizeType, ResizeMode::FitWidth);
  EXPECT_EQ(o.nWidth, 640);
  EXPECT_EQ(o.nHeight, 480);
  EXPECT_TRUE(o.bSharpen);
  EXPECT_FALSE(o.bDontEnlarge);
  EXPECT_TRUE(o.bRotate());
  EXPECT_EQ(o.nRotateType, RotateType::Right90);
  EXPECT_TRUE(o.bStamp());
  EXPECT_EQ(o.szStampText, "水印");
  EXPECT_EQ(o.pStampFont, &dialog->WatermarkFont());
  EXPECT_EQ(o.szFormat, "GIF");
  EXPECT_EQ(o.szOutDir, "");
  EXPECT_EQ(o.nQuality, 70);
  EXPECT_EQ(o.nOverwrite, OverwritePolicy::Ask);

  // OutDir holds the text shown in the combo box, while the job above got an empty folder for the
  // same choice. That translation belongs to the job only; storing the empty string would lose the
  // selected entry at the next start.
  const std::vector<std::pair<const char*, QVariant>> stored = {
      {"m_bResize", 1},          {"m_bRotate", 1},           {"m_bStamp", 1},
      {"m_bSharpen", 1},         {"m_bDontEnlarge", 0},      {"m_nFormatType", 4},
      {"m_nResizeType", 1},      {"m_nWidth", 640},          {"m_nHeight", 480},
      {"m_nrotateType", 1},      {"OutDir", Q("源目录")},    {"StampText", Q("水印")},
      {"RenamePrefix", Q("p_")}, {"RenameSuffix", Q("_s")},  {"m_bRename", 1},
      {"Output Quality", 70},    {"OutputDir1", Q("源目录")}};
  // Both sides are compared as text, so 640 matches whether the store hands it back as a number or
  // as a string.
  for (const auto& [name, value] : stored)
    EXPECT_EQ(StoredValue(name).toString(), value.toString()) << name;
  // The 17 keys are the 16 option values plus OutputDir1, the first entry of the destination list.
  EXPECT_EQ(StoredKeys().size(), static_cast<qsizetype>(stored.size()))
      << "nothing else, the start number neither";

  // The next start shows what Start stored, the start number "1" again.
  dialog.reset();
  auto next = Open();
  EXPECT_EQ(Control<QLineEdit>(*next, ids::kWidth)->text(), Q("640"));
  EXPECT_EQ(Control<QComboBox>(*next, ids::kFormat)->currentText(), Q("GIF"));
  EXPECT_EQ(Control<QLineEdit>(*next, ids::kStartNumber)->text(), Q("1"));
}

TEST_F(MainDialogTest, StartTakesTheBrowsedDestination) {
  auto dialog = Open();
  Select(*dialog, {"/in/a.jpg"});
  // Declared outside the block because the lambda fills it by reference and the check follows when
  // the picker is gone.
  QString start;
  {
    ScopedFolderPicker picker([&](QWidget* parent, const QString&, const QString& from, unsigned) {
      EXPECT_EQ(parent, dialog.get());
      start = from;
      return Q("/data/out");
    });
    Control<QPushButton>(*dialog, ids::kBrowseDestination)->click();
  }
  EXPECT_EQ(start, QDir::homePath());  // "源目录" is no folder to start in
  Control<QPushButton>(*dialog, ids::kStart)->click();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].options.szOutDir, "/data/out");
  EXPECT_EQ(StoredValue("OutDir").toString(), Q("/data/out"));
  // The browsed folder is added behind the existing entry, so "源目录" stays first and "/data/out"
  // becomes the second. OutDir names the one in use.
  EXPECT_EQ(StoredValue("OutputDir1").toString(), Q("源目录"));
  EXPECT_EQ(StoredValue("OutputDir2").toString(), Q("/data/out"));
}

TEST_F(MainDialogTest, QuitWritesOnlyTheLayout) {
  QStringList layout;
  for (const char* name :
       {"rtSplitVer_left", "rtSplitVer_top", "rtSplitVer_right", "rtSplitVer_bottom",
        "rtSplitHor_left", "rtSplitHor_top", "rtSplitHor_right", "rtSplitHor_bottom",
        "ptMainDlgPos_x", "ptMainDlgPos_y", "szMainDlg_cx", "szMainDlg_cy", "bMaximized",
        "nHeightListSel"})
    layout.append(Q("Settings2/") + Q(name));
  layout.sort();
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    auto dialog = Open();
    dialog->show();
    // Changes two options before leaving, so that there is something to lose: neither the width
    // nor the rename box may turn up among the stored keys.
    SetText(*dialog, ids::kWidth, "1");
    Control<QCheckBox>(*dialog, ids::kRename)->click();
    if (escape)
      QTest::keyClick(Control(*dialog, ids::kWidth), Qt::Key_Escape);
    else
      Control<QPushButton>(*dialog, ids::kQuit)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    QStringList stored = StoredKeys();
    // Both lists are sorted because only the set of keys matters here, not the order in which the
    // store returns them.
    stored.sort();
    EXPECT_EQ(stored, layout);
  }
}

TEST_F(MainDialogTest, EnterInAnEditStarts) {
  auto dialog = Open();
  dialog->show();
  // Return in an edit acts as a click on Start. With nothing selected, the message shows that
  // Start was reached, and the dialog must stay open instead of being accepted and closed.
  QTest::keyClick(Control(*dialog, ids::kWidth), Qt::Key_Return);
  EXPECT_EQ(messages.Texts(), std::vector<QString>{kSelectFirst});
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainDialogTest, ViewResultsWithoutResultsTellsTheUser) {
  auto dialog = Open();
  Control<QPushButton>(*dialog, ids::kViewResults)->click();
  EXPECT_EQ(messages.Texts(), std::vector<QString>{Q("没有可以查看的结果图像!")});
  EXPECT_TRUE(viewers.empty());
}

TEST_F(MainDialogTest, WindowMenuAndButtonShowTheSameAboutBox) {
  auto dialog = Open();
  const QList<QAction*> items = dialog->SystemMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->isSeparator());
  EXPECT_EQ(items[1]->text(), Q("关于 Quorvane(&A)..."));

  // Opens the about box by the given command and returns the version it showed. The answer is set
  // up before the command runs, since the box is modal and has to be closed from within. The label
  // is read before accept, while the box is still up.
  const auto about = [&](const std::function<void()>& command) {
    QString shown;
    AnswerNextModal<CAboutDialog>([&](CAboutDialog& box) {
      shown = res::FindControlAs<QLabel>(box, res::about_dlg::kVersionLabel)->text();
      box.accept();
    });
    command();
    return shown;
  };
  EXPECT_EQ(about([&] { items[1]->trigger(); }), Q("Quorvane 2.72"));
  EXPECT_EQ(about([&] { Control<QPushButton>(*dialog, ids::kAbout)->click(); }),
            Q("Quorvane 2.72"));
  // Windows uses the low four bits of a system command itself, so the handler has to mask them off
  // before comparing. The added 0x3 fails a plain comparison with the id.
  EXPECT_EQ(about([&] { dialog->OnSysCommand(ids::kSysMenuAbout | 0x3); }), Q("Quorvane 2.72"));
}

TEST_F(MainDialogTest, FontButtonStoresTheChosenFontAtOnce) {
  auto dialog = Open();
  // The font button is enabled only while the stamp box is on, and a click on a disabled button
  // does nothing.
  Control<QCheckBox>(*dialog, ids::kStamp)->click();
  const LogFont before = dialog->WatermarkFont();

  AnswerNextModal<CFontDialog>([](CFontDialog& fonts) { fonts.reject(); });
  Control<QPushButton>(*dialog, ids::kFont)->click();
  EXPECT_EQ(dialog->WatermarkFont(), before);
  // Cancelling the font dialog leaves the store as empty as it was; turning on the stamp box has
  // not written anything either.
  EXPECT_TRUE(StoredKeys().isEmpty());

  AnswerNextModal<CFontDialog>([](CFontDialog& fonts) {
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPixelSize(20);
    chosen.setBold(true);
    fonts.SetCurrentFont(chosen);
    fonts.SetColor(MakeColorRef(10, 20, 30));
    fonts.accept();
  });
  Control<QPushButton>(*dialog, ids::kFont)->click();
  EXPECT_EQ(dialog->WatermarkFont().lfFaceName, "DejaVu Sans");
  // A font of 20 pixels comes back as a height of -20, the negative sign marking a character
  // height, and bold as weight 700.
  EXPECT_EQ(dialog->WatermarkFont().lfHeight, -20);
  EXPECT_EQ(dialog->WatermarkFont().lfWeight, 700);
  EXPECT_EQ(dialog->WatermarkColour(), MakeColorRef(10, 20, 30));
  // Unlike the other options, which wait for Start, these are written as soon as the font dialog
  // is accepted. The stamp box that was turned on above is not among them.
  EXPECT_EQ(StoredKeys().size(), 12) << "the font and colour values only";
  EXPECT_EQ(StoredValue("fcg").toInt(), 20);
  EXPECT_EQ(StoredValue("fontFaceName").toString(), Q("DejaVu Sans"));

  // Kept without Start.
  dialog.reset();
  auto next = Open();
  EXPECT_EQ(next->WatermarkFont().lfFaceName, "DejaVu Sans");
  EXPECT_EQ(next->WatermarkColour(), MakeColorRef(10, 20, 30));
}

TEST_F(MainDialogTest, StartRunsTheConversionAndViewResultsThenHasFiles) {
  const std::string source = dir.File("photo.bmp");
  ASSERT_TRUE(MakePlasma(40, 30).Save(source, kFormatBmp));
  // Built directly instead of through Open, as this run has to convert a real file. Viewers are
  // still only recorded, so no window opens for the results.
  auto dialog = std::make_unique<CMainDialog>(*store);
  RecordViewers(*dialog);
  Select(*dialog, {source});
  Choose(*dialog, ids::kFormat, 5);  // "PNG", into the source's folder
  // The progress dialog closes by itself when the run is done.
  Control<QPushButton>(*dialog, ids::kStart)->click();
  // The conversion runs on threads of its own, so the results are read only after these have
  // ended.
  WaitForConversionThreads();
  // The extension is the text of the format item, hence "PNG" in capitals, and an untouched
  // destination puts the file beside its source.
  EXPECT_EQ(dialog->Results(), std::vector<std::string>{dir.File("photo.PNG")});
  Control<QPushButton>(*dialog, ids::kViewResults)->click();
  EXPECT_TRUE(messages.Texts().empty());
  // The viewer shows the results list itself, from its first file.
  ASSERT_EQ(viewers.size(), 1u);
  // Compares addresses, not contents: the viewer works on the dialog's list itself, so the dialog
  // has to stay alive as long as the viewer uses it.
  EXPECT_EQ(viewers[0].request.paths, &dialog->Results());
  EXPECT_EQ(viewers[0].request.mode, ViewerMode::ResultList);
  EXPECT_EQ(viewers[0].request.startIndex, 0);
  EXPECT_FALSE(viewers[0].request.preview);
}

// The two formats after the six: the file takes the item's text as its
// extension and is written in that format.
TEST_F(MainDialogTest, WebpAndAvifItemsWriteTheirFormats) {
  const struct {
    int item;
    const char* name;
    uint32_t type;
  } cases[] = {{7, "photo.WEBP", kFormatWebp}, {8, "photo.AVIF", kFormatAvif}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File("photo.bmp");
    ASSERT_TRUE(MakePlasma(40, 30).Save(source, kFormatBmp));
    auto dialog = std::make_unique<CMainDialog>(*store);
    Select(*dialog, {source});
    Choose(*dialog, ids::kFormat, c.item);
    Control<QPushButton>(*dialog, ids::kStart)->click();
    WaitForConversionThreads();
    // Fatal, since the checks below load the file this names. A stale or missing result would make
    // them meaningless.
    ASSERT_EQ(dialog->Results(), std::vector<std::string>{dir.File(c.name)});
    CxImage written;
    ASSERT_TRUE(written.Load(dir.File(c.name)));
    // Loading detects the type from the written file, so this tells a real WEBP or AVIF from a
    // file that merely got the extension.
    EXPECT_EQ(written.GetType(), c.type);
    EXPECT_EQ(written.GetWidth(), 40u);
  }
}

TEST_F(MainDialogTest, UnlistedStoredDestinationLeavesTheDestinationEmpty) {
  settings::Write(*store, settings::kOutDir, Q("F:\\gone"));
  auto dialog = Open();
  // The stored folder is not in the destination list, so nothing gets selected. Start then reads
  // an empty text, which the job takes as no output folder, and stores that empty text over the
  // old "F:\\gone".
  EXPECT_EQ(Control<QComboBox>(*dialog, ids::kDestination)->currentIndex(), -1);
  Select(*dialog, {"/in/a.jpg"});
  Control<QPushButton>(*dialog, ids::kStart)->click();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].options.szOutDir, "") << "outputs go beside their sources";
  EXPECT_EQ(StoredValue("OutDir").toString(), QString());
}
