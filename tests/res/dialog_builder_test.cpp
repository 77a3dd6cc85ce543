/*
 * Checks that dialog templates become working Qt dialogs: dialog units mapped to pixels, the
 * class, text, place and state of controls, the rotation radio group, widgets supplied by a
 * factory, and the up-down control with its edit. Most tests call BuildDialog on an empty QDialog
 * and then look up parts by resource id with FindControl. Expected places are given in dialog
 * units and go through MapDialogRect with the built dialog, so they follow its font; the mapping
 * itself is pinned by fixed pixel numbers in the first test.
 */
#include <gtest/gtest.h>

#include <set>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "dialog_builder.h"
#include "resource_ids.h"
#include "string_table.h"
#include "up_down_control.h"

using namespace res;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives the visible text of buttons, labels and group boxes. Any other widget yields an empty
// string, which is why edits, lists and combos have "" as their text in the table of known
// controls.
QString TextOf(const QWidget* widget) {
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  return QString();
}

}  // namespace

TEST(DialogUnits, MapToPixelsRoundingHalvesUp) {
  struct Case {
    QRect units;
    QRect pixels;
  };
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height, so 6 by 12 makes both 1.5 pixels. The folder tree's height of 225 units is 337.5
  // pixels and becomes 338.
  const DialogBaseUnits design{6, 12};
  const Case cases[] = {
      {QRect(4, 16, 116, 225), QRect(6, 24, 174, 338)},  // the folder tree
      {QRect(1, 1, 1, 1), QRect(2, 2, 2, 2)},            // 1.5 rounds up
      {QRect(3, 3, 3, 3), QRect(5, 5, 5, 5)},            // 4.5 rounds up
      {QRect(2, 2, 2, 2), QRect(3, 3, 3, 3)},
      {QRect(0, 0, 504, 335), QRect(0, 0, 756, 503)},  // the main dialog's client area
  };
  for (const Case& c : cases) EXPECT_EQ(MapDialogRect(c.units, design), c.pixels) << c.units.x();
  // With other base units: 8 units across are 8 * 8 / 4 = 16 pixels, and 8 down are 8 * 16 / 8 =
  // 16.
  EXPECT_EQ(MapDialogRect(QRect(8, 8, 8, 8), DialogBaseUnits{8, 16}), QRect(16, 16, 16, 16));
}

TEST(DialogUnits, DialogFontHasTheDesignBaseUnitsAt96Dpi) {
  // The font size is given in points, so its size in pixels follows the screen's resolution: 9
  // points are 12 pixels at 96 dpi and more on a denser screen, where the figures below would not
  // hold.
  if (QGuiApplication::primaryScreen()->logicalDotsPerInch() != 96)
    GTEST_SKIP() << "the screen is not at 96 dpi";
  const DialogBaseUnits units = BaseUnitsOf(QFont(Q("宋体"), 9));
  EXPECT_EQ(units.x, 6);
  EXPECT_EQ(units.y, 12);
}

TEST(DialogBuilder, EveryTemplateBuildsWithAllItsControls) {
  for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
    SCOPED_TRACE(dialogTemplate.id);
    QDialog dialog;
    ASSERT_TRUE(BuildDialog(dialog, dialogTemplate.id));
    EXPECT_EQ(dialog.windowTitle(), Q(dialogTemplate.caption));
    // QWidget::size() leaves out the window frame, so the template's width and height are compared
    // with the client area.
    EXPECT_EQ(
        dialog.size(),
        MapDialogRect(dialog, QRect(0, 0, dialogTemplate.width, dialogTemplate.height)).size());
    EXPECT_EQ(dialog.font().family(), Q("宋体"));
    EXPECT_EQ(dialog.font().pointSize(), 9);

    // Qt lists children in the order they were added, so entry i belongs to template control i. An
    // extra helper widget placed directly in the dialog would break both the count and this
    // pairing; one nested inside a control does not matter.
    const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), static_cast<qsizetype>(dialogTemplate.controls.size()));
    std::set<QString> names;
    for (size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
      const ControlTemplate& control = dialogTemplate.controls[i];
      // Object names must be unique in a dialog, static controls included, because a lookup by
      // name returns just one widget.
      EXPECT_TRUE(names.insert(children[static_cast<qsizetype>(i)]->objectName()).second);
      // Controls without an id of their own share kIdStatic, so a lookup by that id could not tell
      // them apart.
      if (control.id != kIdStatic) {
        EXPECT_EQ(FindControl(dialog, control.id), children[static_cast<qsizetype>(i)]);
      }
    }
  }
  QDialog dialog;
  // An id without a template is reported by the return value.
  EXPECT_FALSE(BuildDialog(dialog, 999));
}

TEST(DialogBuilder, KnownControlsHaveTheirKindTextAndPlace) {
  struct Case {
    int dialog;
    int id;
    const char* className;
    const char* text;
    QRect units;
    bool exactHeight;  // one-line labels grow to the line height, combos to their box
  };
  // Rows give the place in dialog units, as in the templates. In a Windows dialog template a
  // combo's height includes its dropped-down list, so the format combo's 99 units say nothing
  // about the height of the closed box and are not compared.
  const Case cases[] = {
      {dialog::kMain, main_dlg::kFolderTree, "QTreeWidget", "", {4, 16, 116, 225}, true},
      {dialog::kMain, main_dlg::kThumbnails, "QListWidget", "", {123, 16, 376, 99}, true},
      {dialog::kMain, main_dlg::kSelectedList, "QTreeWidget", "", {123, 139, 376, 102}, true},
      {dialog::kMain, main_dlg::kStart, "QPushButton", "开始(&S)", {267, 313, 55, 18}, true},
      {dialog::kMain, main_dlg::kQuit, "QPushButton", "退出(&Q)", {438, 313, 55, 18}, true},
      {dialog::kMain, main_dlg::kRename, "QCheckBox", "重命名", {177, 245, 36, 10}, true},
      {dialog::kMain, main_dlg::kResize, "QCheckBox", "调整大小", {261, 245, 44, 10}, true},
      {dialog::kMain, main_dlg::kQuality, "QLineEdit", "", {103, 274, 44, 12}, true},
      {dialog::kMain, main_dlg::kRotateMinus90, "QRadioButton", "-90", {384, 260, 23, 8}, true},
      {dialog::kMain, main_dlg::kOutputGroup, "QGroupBox", "输出", {4, 245, 162, 63}, true},
      {dialog::kMain,
       main_dlg::kQualityLabel,
       "QLabel",
       "JPEG，TIFF 品质:",
       {35, 276, 66, 8},
       false},
      {dialog::kMain, main_dlg::kFormat, "QComboBox", "", {35, 258, 127, 99}, false},
      {dialog::kMain, main_dlg::kFont, "QPushButton", "字体", {471, 290, 21, 14}, true},
      {dialog::kAbout, kIdOk, "QPushButton", "确定", {208, 8, 50, 14}, true},
      {dialog::kAbout, about_dlg::kHomePageLink, "QLabel", kHomePageText, {65, 38, 119, 8}, false},
      {dialog::kProgress,
       progress_dlg::kViewResults,
       "QPushButton",
       "查看结果",
       {267, 10, 56, 14},
       true},
      {dialog::kProgress,
       progress_dlg::kDetails,
       "QPushButton",
       "详细信息 >>",
       {267, 44, 56, 14},
       true},
      {dialog::kProgress, progress_dlg::kProgressBar, "QProgressBar", "", {9, 45, 250, 12}, true},
      {dialog::kProgress,
       progress_dlg::kAutoClose,
       "QCheckBox",
       "完成后关闭",
       {9, 61, 104, 10},
       true},
      {dialog::kProgress, progress_dlg::kLog, "QPlainTextEdit", "", {14, 92, 303, 123}, true},
      {dialog::kViewer, viewer_dlg::kAnimation, "QLabel", "文件打开错误!", {0, 1, 54, 8}, false},
      {dialog::kSlideShowDelay, delay_dlg::kDelay, "QLineEdit", "", {71, 8, 32, 12}, true},
      {dialog::kFileExists, file_exists_dlg::kMessage, "QLabel", "", {54, 11, 223, 44}, true},
      {dialog::kFileExists,
       file_exists_dlg::kRemember,
       "QCheckBox",
       "为该任务保存该设置",
       {54, 61, 140, 10},
       true},
      {dialog::kFileExists,
       file_exists_dlg::kAutoRename,
       "QPushButton",
       "自动重命名",
       {55, 75, 56, 16},
       true},
      {dialog::kFileExists,
       file_exists_dlg::kOverwrite,
       "QPushButton",
       "覆盖",
       {115, 75, 56, 16},
       true},
      {dialog::kFileExists, kIdCancel, "QPushButton", "取消", {175, 75, 56, 16}, true},
      {dialog::kBackgroundColour,
       background_dlg::kColourPicker,
       "QPushButton",
       "",
       {51, 9, 84, 12},
       true},
      {dialog::kBackgroundColour, kIdOk, "QPushButton", "确定", {22, 30, 45, 14}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog << "/" << c.id);
    // A fresh dialog for each row, so no row depends on what another one did.
    QDialog dialog;
    ASSERT_TRUE(BuildDialog(dialog, c.dialog));
    const QWidget* control = FindControl(dialog, c.id);
    // Stops this test before the null pointer would be used below.
    ASSERT_NE(control, nullptr);
    // Compares the exact class name, unlike a qobject_cast: a subclass with its own Q_OBJECT would
    // fail here even though it is a kind of the expected widget.
    EXPECT_STREQ(control->metaObject()->className(), c.className);
    EXPECT_EQ(TextOf(control), Q(c.text));
    const QRect expected = MapDialogRect(dialog, c.units);
    EXPECT_EQ(control->pos(), expected.topLeft());
    EXPECT_EQ(control->width(), expected.width());
    if (c.exactHeight) {
      EXPECT_EQ(control->height(), expected.height());
    }
  }
}

TEST(DialogBuilder, TemplateDetailsReachTheWidgets) {
  QDialog main;
  ASSERT_TRUE(BuildDialog(main, dialog::kMain));
  // Collects the items in index order, so comparing with the split text checks their order as well
  // as their wording. The order matters wherever an item is chosen by index.
  auto items = [](const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
    return list;
  };
  EXPECT_EQ(items(FindControlAs<QComboBox>(main, main_dlg::kFormat)),
            Q("保持原始格式|JPG|BMP|PCX|GIF|PNG|TIF|WEBP|AVIF").split('|'));
  EXPECT_EQ(items(FindControlAs<QComboBox>(main, main_dlg::kResizeType)),
            Q("固定图像|限制宽度|限制高度|忽略比例").split('|'));
  EXPECT_EQ(FindControlAs<QComboBox>(main, main_dlg::kDestination)->count(), 0);
  // isHidden() tells whether the control itself was hidden. isVisible() would be of no use, as it
  // is false for all children of a dialog that has not been shown.
  EXPECT_TRUE(FindControl(main, main_dlg::kLoadingLabel)->isHidden());
  EXPECT_TRUE(FindControl(main, main_dlg::kLoadingProgress)->isHidden());
  EXPECT_FALSE(FindControl(main, main_dlg::kThumbnails)->isHidden());
  // The default button is the one the Enter key presses in a dialog, so the role must be with
  // Start and not with Preview.
  EXPECT_TRUE(FindControlAs<QPushButton>(main, main_dlg::kStart)->isDefault());
  EXPECT_FALSE(FindControlAs<QPushButton>(main, main_dlg::kPreview)->isDefault());

  // The rotation bitmaps take their pictures' sizes.
  const std::pair<int, QSize> bitmaps[] = {{main_dlg::kRotateMinus90Bitmap, {16, 15}},
                                           {main_dlg::kRotate90Bitmap, {16, 15}},
                                           {main_dlg::kRotate180Bitmap, {22, 19}}};
  for (const auto& [id, size] : bitmaps) {
    const auto* bitmap = FindControlAs<QLabel>(main, id);
    // The label is compared with the picture's pixel size, not with mapped dialog units, so the
    // bitmap is neither cropped nor padded.
    EXPECT_EQ(bitmap->pixmap().size(), size) << id;
    EXPECT_EQ(bitmap->size(), size) << id;
  }

  // One-line labels are tall enough for the substituted font's line; only a
  // label with room for several lines wraps.
  const auto* folderLabel = FindControlAs<QLabel>(main, main_dlg::kThumbnailLabel);
  // At 6 by 12 base units a label 8 units high gets only 12 pixels, which can be less than the
  // line height of the font really used and would cut the text.
  EXPECT_GE(folderLabel->height(), folderLabel->fontMetrics().height());
  EXPECT_FALSE(FindControlAs<QLabel>(main, main_dlg::kQualityLabel)->wordWrap());
  QDialog fileExists;
  ASSERT_TRUE(BuildDialog(fileExists, dialog::kFileExists));
  // This label is 44 units high, about 66 pixels at the design base units, so a long message has
  // room to wrap.
  EXPECT_TRUE(FindControlAs<QLabel>(fileExists, file_exists_dlg::kMessage)->wordWrap());

  QDialog progress;
  ASSERT_TRUE(BuildDialog(progress, dialog::kProgress));
  // The state straight after building: there are no results to view yet, while stopping is
  // possible from the start.
  EXPECT_FALSE(FindControl(progress, progress_dlg::kViewResults)->isEnabled());
  EXPECT_TRUE(FindControl(progress, progress_dlg::kStop)->isEnabled());
  EXPECT_TRUE(FindControlAs<QPlainTextEdit>(progress, progress_dlg::kLog)->isReadOnly());
  // The picture has no id of its own to look up, so it is found by its object name instead.
  EXPECT_EQ(progress.findChild<QLabel*>(QStringLiteral("static-0"))->pixmap().size(),
            QSize(32, 32));
}

TEST(DialogBuilder, RotationRadiosFormOneGroupIndexedFromZero) {
  QDialog main;
  ASSERT_TRUE(BuildDialog(main, dialog::kMain));
  QButtonGroup* group = FindRadioGroup(main, main_dlg::kRotateMinus90);
  ASSERT_NE(group, nullptr);
  const int ids[] = {main_dlg::kRotateMinus90, main_dlg::kRotate90, main_dlg::kRotate180};
  ASSERT_EQ(group->buttons().size(), 3);
  // QButtonGroup returns -1 when nothing is checked: the dialog starts with no rotation chosen.
  EXPECT_EQ(group->checkedId(), -1);
  for (int index = 0; index < 3; ++index) {
    auto* radio = FindControlAs<QRadioButton>(main, ids[index]);
    // The group numbers its buttons 0, 1, 2 in this order instead of using their resource ids, so
    // checkedId() can serve directly as an index.
    EXPECT_EQ(group->id(radio), index);
    radio->setChecked(true);
    EXPECT_EQ(group->checkedId(), index);
  }
  // A group is found only through its first radio button; asking with a later member gives null.
  EXPECT_EQ(FindRadioGroup(main, main_dlg::kRotate90), nullptr);
}

TEST(DialogBuilder, FactoryWidgetsAreNamedPlacedAndLabelled) {
  QDialog about;
  QWidget* made = nullptr;
  // The factory is offered controls as the dialog is built. Returning null leaves a control to the
  // builder, so only the link is replaced here. The new widget must be created with the given
  // parent to belong to the dialog.
  ASSERT_TRUE(BuildDialog(about, dialog::kAbout,
                          [&](const ControlTemplate& control, QWidget* parent) -> QWidget* {
                            if (control.id != about_dlg::kHomePageLink) return nullptr;
                            made = new QLabel(parent);
                            return made;
                          }));
  ASSERT_NE(made, nullptr);
  // The factory did nothing but construct the label, so the id, text and position checked from
  // here on must have come from BuildDialog.
  EXPECT_EQ(FindControl(about, about_dlg::kHomePageLink), made);
  EXPECT_EQ(made->parent(), &about);
  EXPECT_EQ(static_cast<QLabel*>(made)->text(), Q(kHomePageText));
  EXPECT_EQ(made->pos(), MapDialogRect(about, QRect(65, 38, 119, 8)).topLeft());
}

TEST(UpDownControl, StepsItsBuddyWithinTheRange) {
  QDialog main;
  ASSERT_TRUE(BuildDialog(main, dialog::kMain));
  auto* spin = dynamic_cast<UpDownControl*>(FindControl(main, main_dlg::kQualitySpin));
  auto* edit = FindControlAs<QLineEdit>(main, main_dlg::kQuality);
  ASSERT_NE(spin, nullptr);
  // Nothing here connects the two, so BuildDialog must already have paired the up-down with its
  // edit.
  ASSERT_EQ(spin->Buddy(), edit);

  // The range comes first because SetPos() clamps to it, as the call with 150 further down shows.
  spin->SetRange(1, 100);
  struct Step {
    const char* typed;  // null: leave the text
    int steps;
    const char* expected;
  };
  spin->SetPos(95);
  EXPECT_EQ(edit->text(), Q("95"));
  // The rows run in sequence, each starting from the text the last one left unless it types its
  // own. A step is added to the typed number first and the sum is clamped after: 0 + 1 stays 1,
  // and 250 - 1 = 249 becomes 100. Text that is no number falls back on the last position, so
  // "abc" after 49 gives 50. Large steps stop at the ends: 96 + 10 gives 100, and 100 - 200 gives
  // 1.
  const Step steps[] = {
      {nullptr, 1, "96"}, {nullptr, 10, "100"}, {"50", -1, "49"},     {"abc", 1, "50"},
      {"0", 1, "1"},      {"250", -1, "100"},   {nullptr, -200, "1"},
  };
  for (const Step& s : steps) {
    if (s.typed) edit->setText(Q(s.typed));
    spin->Step(s.steps);
    EXPECT_EQ(edit->text(), Q(s.expected)) << (s.typed ? s.typed : "") << " " << s.steps;
  }
  spin->SetPos(150);
  EXPECT_EQ(edit->text(), Q("100"));

  // Arrow keys in the edit step only an up-down that asks for them.
  edit->setText(Q("40"));
  // The key goes straight to the edit, and the quality up-down has not asked for arrow keys, so
  // the text must stay as it is.
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), Q("40"));

  QDialog delay;
  ASSERT_TRUE(BuildDialog(delay, dialog::kSlideShowDelay));
  // This dialog's up-down does ask for arrow keys, so pressing them in its edit has to step the
  // value.
  auto* delaySpin = dynamic_cast<UpDownControl*>(FindControl(delay, delay_dlg::kDelaySpin));
  auto* delayEdit = FindControlAs<QLineEdit>(delay, delay_dlg::kDelay);
  ASSERT_EQ(delaySpin->Buddy(), delayEdit);
  delaySpin->SetRange(0, 100);
  delaySpin->SetPos(5);
  QTest::keyClick(delayEdit, Qt::Key_Up);
  EXPECT_EQ(delayEdit->text(), Q("6"));
  // Two presses down from 6 give 4, so each key press moves by one and starts from the value the
  // last one left.
  QTest::keyClick(delayEdit, Qt::Key_Down);
  QTest::keyClick(delayEdit, Qt::Key_Down);
  EXPECT_EQ(delayEdit->text(), Q("4"));
}
