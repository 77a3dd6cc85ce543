/*
 * Tests the background colour dialog and the settings behind it, driving the real widgets with
 * mouse clicks and key presses. A test that runs the dialog first registers an answer for the next
 * modal dialog, then calls ChooseBackgroundColour, and finally checks the returned flag, the
 * colour variable and the store. Each test has its own settings file in a fresh temporary folder,
 * so no stored colour carries over to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "background_colour_dialog.h"
#include "colour_palette.h"
#include "colour_palette_wnd.h"
#include "colour_picker.h"
#include "dialog_builder.h"
#include "dialog_driver.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"

namespace {

class BackgroundColourTest : public testing::Test {
 protected:
  // The default of -1 marks a missing key, so a key that holds -1 would also count as not stored.
  bool Stored(const char* name) const {
    return store.GetProfileInt(QStringLiteral("Settings2"), QString::fromUtf8(name), -1) != -1;
  }

  // Declared before store, because store's path is built from it and store must be destroyed
  // before the folder is removed.
  TempDir dir;
  SettingsStore store{QString::fromStdString(dir.File("settings.ini"))};
};

// Chooses a colour in the dialog as the user does: opens the popup, walks
// to it with the arrow keys, confirms it, and ends the dialog with the button.
void ChooseWithKeys(CBackgroundColourDialog& dialog, std::initializer_list<Qt::Key> keys,
                    int button) {
  QTest::mouseClick(&dialog.Picker(), Qt::LeftButton);
  // The popup is a window of its own, so it is fetched from the application and the keys are sent
  // to it, not to the dialog.
  auto* popup = qobject_cast<CColourPaletteWnd*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  for (const Qt::Key key : keys) QTest::keyClick(popup, key);
  QTest::keyClick(popup, Qt::Key_Return);
  res::FindControlAs<QPushButton>(dialog, button)->click();
}

}  // namespace

TEST_F(BackgroundColourTest, PutsThePickerInPlaceOfItsButton) {
  CBackgroundColourDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quorvane"));
  CColourPicker* picker =
      res::FindControlAs<CColourPicker>(dialog, res::background_dlg::kColourPicker);
  ASSERT_EQ(picker, &dialog.Picker());
  // The rectangle is in dialog units and is converted to pixels for this dialog's font. Only
  // position and width are compared, not the height.
  const QRect place = res::MapDialogRect(dialog, QRect(51, 9, 84, 12));
  EXPECT_EQ(picker->geometry().topLeft(), place.topLeft());
  EXPECT_EQ(picker->width(), place.width());
  EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("背景颜色:"));
  // Return in the dialog presses "确定", not the picker.
  EXPECT_FALSE(picker->autoDefault());
  EXPECT_TRUE(res::FindControlAs<QPushButton>(dialog, res::kIdOk)->isDefault());
}

TEST_F(BackgroundColourTest, OkStoresTheChosenColour) {
  ColorRef colour = MakeColorRef(1, 2, 3);
  // Registered before the call that opens the dialog. The first check shows that the caller's
  // colour is preset in the picker.
  AnswerNextModal<CBackgroundColourDialog>([](CBackgroundColourDialog& dialog) {
    EXPECT_EQ(dialog.Picker().GetPickedColour(), MakeColorRef(1, 2, 3));
    // From no item Down goes to the more box, "自动", the first cell (black)
    // and the one under it (dark red).
    ChooseWithKeys(dialog, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, res::kIdOk);
  });
  EXPECT_TRUE(ChooseBackgroundColour(nullptr, store, colour));
  EXPECT_EQ(colour, MakeColorRef(139, 0, 0));
  EXPECT_EQ(settings::Read(store, settings::kBackgroundRed), 139);
  EXPECT_EQ(settings::Read(store, settings::kBackgroundGreen), 0);
  EXPECT_EQ(settings::Read(store, settings::kBackgroundBlue), 0);
  // The next viewer reads it back.
  EXPECT_EQ(ReadBackgroundColour(store), colour);
}

TEST_F(BackgroundColourTest, CancelChangesNothing) {
  const ColorRef start = MakeColorRef(40, 50, 60);
  ColorRef colour = start;
  AnswerNextModal<CBackgroundColourDialog>([](CBackgroundColourDialog& dialog) {
    // A colour is confirmed in the popup before Cancel, so the test shows that a finished choice
    // is dropped too, not just an untouched dialog.
    ChooseWithKeys(dialog, {Qt::Key_Up}, res::kIdCancel);
  });
  EXPECT_FALSE(ChooseBackgroundColour(nullptr, store, colour));
  EXPECT_EQ(colour, start);
  EXPECT_FALSE(Stored("iRed"));
  EXPECT_FALSE(Stored("iGreen"));
  EXPECT_FALSE(Stored("iBlue"));
}

TEST_F(BackgroundColourTest, AutomaticMeansBlack) {
  ColorRef colour = MakeColorRef(255, 255, 255);
  AnswerNextModal<CBackgroundColourDialog>([](CBackgroundColourDialog& dialog) {
    ChooseWithKeys(dialog, {Qt::Key_Up}, res::kIdOk);  // from no item Up goes to "自动"
  });
  EXPECT_TRUE(ChooseBackgroundColour(nullptr, store, colour));
  EXPECT_EQ(colour, MakeColorRef(0, 0, 0));
  // An empty store reads as black as well, so only the presence of the keys proves that the choice
  // was written.
  EXPECT_TRUE(Stored("iRed") && Stored("iGreen") && Stored("iBlue"));
  EXPECT_EQ(ReadBackgroundColour(store), colour);
}

TEST_F(BackgroundColourTest, StoredColourIsBlackUntilChosenAndTakenModulo256) {
  EXPECT_EQ(ReadBackgroundColour(store), MakeColorRef(0, 0, 0));
  // Each component keeps its low 8 bits: 266 - 256 = 10, -1 + 256 = 255 and 513 - 512 = 1.
  settings::Write(store, settings::kBackgroundRed, 266);
  settings::Write(store, settings::kBackgroundGreen, -1);
  settings::Write(store, settings::kBackgroundBlue, 513);
  EXPECT_EQ(ReadBackgroundColour(store), MakeColorRef(10, 255, 1));
}
