/*
 * Drives the colour picker and its popup palette with simulated mouse and key input, then compares
 * the exact order and content of the messages sent. The fixture hosts one picker in a shown window
 * and records each message; its helper opens the popup with a given colour and discards what
 * opening sent. A confirmed choice ends in a close-up and an accept message, a cancelled one in a
 * close-up and a cancel message with the initial colour. Closed popups are deleted later, so tests
 * flush deferred deletes before they finish or check that the popup is gone. The last test uses a
 * picker in a window that is not shown and checks drawing and size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QHelpEvent>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include "colour_palette.h"
#include "colour_palette_wnd.h"
#include "colour_picker.h"
#include "dialog_driver.h"

namespace {

constexpr ColorRef kRed = MakeColorRef(255, 0, 0);
constexpr ColorRef kBlue = MakeColorRef(0, 0, 255);
// Absent from the palette table, so the popup opens with the more box chosen; red is cell 16 and
// blue cell 13.
constexpr ColorRef kOffTable = MakeColorRef(10, 20, 30);

struct Message {
  int message;
  ColorRef colour;
  int controlId;
  // Memberwise equality lets whole message sequences be compared in one expectation.
  bool operator==(const Message&) const = default;
};

// GoogleTest finds this by argument lookup and prints failed comparisons with it. The switch back
// to std::dec matters because std::hex stays set on the stream and would also turn the control id
// into hex.
void PrintTo(const Message& m, std::ostream* out) {
  *out << "{" << m.message << ", 0x" << std::hex << m.colour << std::dec << ", " << m.controlId
       << "}";
}

// A picker (control 12000) in a shown window, with every message it sends.
class ColourPickerTest : public testing::Test {
 protected:
  void SetUp() override {
    host.setGeometry(100, 100, 300, 120);
    picker = new CColourPicker(&host);
    // The object name carries the control id: the expected messages built by M hold 12000, so the
    // two must change together.
    picker->setObjectName(QStringLiteral("12000"));
    picker->setGeometry(20, 20, 126, 18);
    // Called after setGeometry because it adjusts the size the picker has at that moment.
    picker->PreSubclassWindow();
    QObject::connect(picker, &CColourPicker::colourMessage,
                     [this](int message, ColorRef colour, int id) {
                       messages.push_back({message, colour, id});
                     });
    host.show();
  }

  // Clicks the picker and returns the popup it opened.
  CColourPaletteWnd* Open(ColorRef colour) {
    // Set before the click, so that this is the initial colour the popup starts from and a cancel
    // goes back to.
    picker->SetPickedColour(colour);
    QTest::mouseClick(picker, Qt::LeftButton);
    auto* popup = qobject_cast<CColourPaletteWnd*>(QApplication::activePopupWidget());
    // A fatal assertion needs a void function, so a missing popup is reported here and null is
    // returned; callers that can go on without one must check.
    EXPECT_NE(popup, nullptr);
    // Drops the drop-down message, so expected lists begin with the first step inside the popup.
    messages.clear();
    return popup;
  }

  // Lets a closed popup delete itself.
  static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  static Message M(int message, ColorRef colour) { return {message, colour, 12000}; }

  QWidget host;
  // Owned by host as its child widget, so the fixture doesn't delete it.
  CColourPicker* picker = nullptr;
  std::vector<Message> messages;
};

QColor SwatchColour(CColourPicker& picker) {
  const QImage shown = picker.grab().toImage();
  // Near the left edge at half height, which lies in the swatch and clear of the arrow.
  return QColor(shown.pixel(10, shown.height() / 2));
}

}  // namespace

TEST_F(ColourPickerTest, OpensUnderItselfAndTellsTheHost) {
  // Opened by hand, since Open would clear the drop-down message expected below.
  picker->SetPickedColour(kRed);
  QTest::mouseClick(picker, Qt::LeftButton);
  auto* popup = qobject_cast<CColourPaletteWnd*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(picker->IsPopupOpen());
  EXPECT_EQ(messages, (std::vector<Message>{M(UWM_COLOUR_DROPDOWN, kRed)}));
  EXPECT_EQ(popup->geometry().topLeft(), picker->mapToGlobal(QPoint(0, picker->height())));
  EXPECT_EQ(popup->ChosenIndex(), 16);
  EXPECT_EQ(popup->HotIndex(), kNoItem);
  QTest::keyClick(popup, Qt::Key_Escape);
  Settle();
}

TEST_F(ColourPickerTest, EveryCancelRestoresTheInitialColour) {
  struct Case {
    const char* name;
    std::function<void(CColourPaletteWnd&, QWidget& host)> cancel;
  };
  const Case cases[] = {
      {"Escape",
       [](CColourPaletteWnd& popup, QWidget&) { QTest::keyClick(&popup, Qt::Key_Escape); }},
      {"click outside",
       [](CColourPaletteWnd&, QWidget& window) {
         // Through the window system, which hands the click to the popup.
         QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(280, 10));
       }},
      {"another application activated",
       [](CColourPaletteWnd&, QWidget&) {
         // Emitted by hand to imitate a switch to another application, which the test can't bring
         // about itself.
         emit qApp->applicationStateChanged(Qt::ApplicationInactive);
       }},
      {"closed by the toolkit", [](CColourPaletteWnd& popup, QWidget&) { popup.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    CColourPaletteWnd* popup = Open(kRed);
    ASSERT_NE(popup, nullptr);
    // Turns null once the popup is destroyed, which tells a deleted popup from one that is merely
    // hidden.
    const QPointer<CColourPaletteWnd> alive(popup);
    // Walk onto the more box, the automatic box and the first cell.
    for (int i = 0; i < 3; ++i) QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(popup->CurrentColour(), MakeColorRef(0, 0, 0));
    c.cancel(*popup, host);
    // The first change carries red because the more box stands for the initial colour. Automatic
    // and black follow from the next two steps, and both closing messages return to red whatever
    // was hot last.
    EXPECT_EQ(messages, (std::vector<Message>{
                            M(UWM_COLOUR_CHANGE, kRed), M(UWM_COLOUR_CHANGE, kAutomaticColour),
                            M(UWM_COLOUR_CHANGE, MakeColorRef(0, 0, 0)),
                            M(UWM_COLOUR_CLOSEUP, kRed), M(UWM_COLOUR_CANCEL, kRed)}));
    EXPECT_EQ(picker->GetPickedColour(), kRed);
    EXPECT_FALSE(picker->IsPopupOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Settle();
    EXPECT_FALSE(alive);
  }
}

TEST_F(ColourPickerTest, AutomaticGivesTheDefaultColourShownAsTheButtonFace) {
  CColourPaletteWnd* popup = Open(kRed);
  EXPECT_EQ(SwatchColour(*picker), QColor(255, 0, 0));
  QTest::keyClick(popup, Qt::Key_Up);  // from no item to "自动"
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(messages, (std::vector<Message>{M(UWM_COLOUR_CHANGE, kAutomaticColour),
                                            M(UWM_COLOUR_CLOSEUP, kAutomaticColour),
                                            M(UWM_COLOUR_ACCEPT, kAutomaticColour)}));
  EXPECT_EQ(picker->GetPickedColour(), kAutomaticColour);
  // The picked value stays the automatic marker; it is the drawing that replaces it with the
  // button face.
  EXPECT_EQ(SwatchColour(*picker), picker->palette().color(QPalette::Button));
  // The automatic colour opens with its box chosen, an unnamed colour with the more box.
  popup = Open(kAutomaticColour);
  EXPECT_EQ(popup->ChosenIndex(), kAutomaticBox);
  QTest::keyClick(popup, Qt::Key_Escape);
  popup = Open(kOffTable);
  EXPECT_EQ(popup->ChosenIndex(), kMoreBox);
  QTest::keyClick(popup, Qt::Key_Escape);
  Settle();
}

TEST_F(ColourPickerTest, PointerBetweenCellsKeepsTheLastHotCell) {
  CColourPaletteWnd* popup = Open(kRed);
  const PaletteLayout& layout = popup->Layout();
  const QPoint blue = CellRect(layout, 13).center();
  QTest::mouseMove(popup, blue);
  EXPECT_EQ(popup->HotIndex(), 13);
  // Between the grid and the more box, then in the right margin.
  const QPoint gap(blue.x(), layout.moreBox.top() - 1);
  QTest::mouseMove(popup, gap);
  QTest::mouseMove(popup, QPoint(layout.window.width() - 1, blue.y()));
  EXPECT_EQ(popup->HotIndex(), 13);
  // The release confirms the hot cell, not the point under the pointer. The moves through the gap
  // and margin add no change message, so blue is reported once.
  QTest::mouseRelease(popup, Qt::LeftButton, {}, gap);
  EXPECT_EQ(messages,
            (std::vector<Message>{M(UWM_COLOUR_CHANGE, kBlue), M(UWM_COLOUR_CLOSEUP, kBlue),
                                  M(UWM_COLOUR_ACCEPT, kBlue)}));
  EXPECT_EQ(picker->GetPickedColour(), kBlue);
  Settle();
}

TEST_F(ColourPickerTest, ConfirmingWithoutMovingKeepsTheColour) {
  CColourPaletteWnd* popup = Open(kOffTable);
  // The more box is chosen here but nothing is hot, so Space confirms the initial colour and
  // doesn't ask the colour dialog.
  QTest::keyClick(popup, Qt::Key_Space);
  EXPECT_EQ(messages, (std::vector<Message>{M(UWM_COLOUR_CLOSEUP, kOffTable),
                                            M(UWM_COLOUR_ACCEPT, kOffTable)}));
  Settle();
}

TEST_F(ColourPickerTest, MoreColoursAsksTheColourDialog) {
  struct Case {
    const char* name;
    bool accept;
    std::vector<Message> ending;
  };
  const ColorRef chosen = MakeColorRef(12, 34, 56);
  const Case cases[] = {
      {"accepted", true, {M(UWM_COLOUR_CLOSEUP, chosen), M(UWM_COLOUR_ACCEPT, chosen)}},
      {"cancelled", false, {M(UWM_COLOUR_CLOSEUP, kRed), M(UWM_COLOUR_CANCEL, kRed)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColourPaletteWnd* popup = Open(kRed);
    const QPointer<CColourPaletteWnd> alive(popup);
    QTest::keyClick(popup, Qt::Key_Down);  // from no item to the more box
    EXPECT_EQ(popup->HotIndex(), kMoreBox);
    bool shownOverPopup = false;
    // Registered before Return is pressed, because the dialog is answered while that key press is
    // still being handled.
    AnswerNextModal<QColorDialog>([&](QColorDialog& dialog) {
      // The popup stays on screen and the dialog starts from the initial colour.
      shownOverPopup = alive && popup->isVisible();
      EXPECT_EQ(dialog.currentColor(), QColor(255, 0, 0));
      // Set in the cancelled case too, which proves that a rejected dialog's colour is ignored.
      dialog.setCurrentColor(QColor(12, 34, 56));
      c.accept ? dialog.accept() : dialog.reject();
    });
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_TRUE(shownOverPopup);
    // Moving onto the more box reports the initial colour before the dialog appears, whichever way
    // it ends.
    std::vector<Message> expected{M(UWM_COLOUR_CHANGE, kRed)};
    expected.insert(expected.end(), c.ending.begin(), c.ending.end());
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(picker->GetPickedColour(), c.accept ? chosen : kRed);
    Settle();
    EXPECT_FALSE(alive);
  }
}

TEST_F(ColourPickerTest, LeavingTheApplicationDuringTheColourDialogCancelsAtOnce) {
  CColourPaletteWnd* popup = Open(kRed);
  const QPointer<CColourPaletteWnd> alive(popup);
  QTest::keyClick(popup, Qt::Key_Down);
  // Removes the change message from the step onto the more box, so the snapshot below holds just
  // what leaving the application sent.
  messages.clear();
  std::vector<Message> duringDialog;
  bool stillShown = false;
  AnswerNextModal<QColorDialog>([&](QColorDialog& dialog) {
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    duringDialog = messages;
    stillShown = alive && popup->isVisible();
    // Differs from the initial red, so the later accept can't be mistaken for the cancelled
    // colour.
    dialog.setCurrentColor(QColor(0, 128, 0));
    dialog.accept();
  });
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(duringDialog,
            (std::vector<Message>{M(UWM_COLOUR_CLOSEUP, kRed), M(UWM_COLOUR_CANCEL, kRed)}));
  EXPECT_TRUE(stillShown);
  // The dialog's answer still finishes the popup.
  const ColorRef green = MakeColorRef(0, 128, 0);
  // Skips the close-up and cancel already checked in the snapshot; the accepted dialog then adds a
  // second pair with its own colour.
  EXPECT_EQ(std::vector<Message>(messages.begin() + 2, messages.end()),
            (std::vector<Message>{M(UWM_COLOUR_CLOSEUP, green), M(UWM_COLOUR_ACCEPT, green)}));
  Settle();
  EXPECT_FALSE(alive);
}

TEST_F(ColourPickerTest, CellsNameTheirColourInATooltip) {
  CColourPaletteWnd* popup = Open(kRed);
  struct Case {
    int cell;
    const char* name;
  };
  // The text is compared exactly, so the trailing space in "Pale green " is part of the expected
  // name.
  for (const Case& c : {Case{0, "Black"}, Case{35, "Pale green "}, Case{39, "White"}}) {
    SCOPED_TRACE(c.name);
    const QPoint at = CellRect(popup->Layout(), c.cell).center();
    // Sent directly, which avoids waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, at, popup->mapToGlobal(at));
    QApplication::sendEvent(popup, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.name));
  }
  // Over a text box there is no tooltip.
  const QPoint box = popup->Layout().automaticBox.center();
  QHelpEvent help(QEvent::ToolTip, box, popup->mapToGlobal(box));
  QApplication::sendEvent(popup, &help);
  // QToolTip hides after a short delay, so the test polls rather than checking once.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  QTest::keyClick(popup, Qt::Key_Escape);
  Settle();
}

TEST_F(ColourPickerTest, OpensAboveThePickerNearTheBottomOfTheScreen) {
  const QRect screen = host.screen()->geometry();
  // With the picker 20 pixels down in the host, its top is about 60 pixels above the screen's
  // lower edge. Even a popup without boxes is 94 high, so it can't fit below.
  host.move(screen.x() + 10, screen.bottom() - 80);
  CColourPaletteWnd* popup = Open(kRed);
  const QRect pickerOnScreen(picker->mapToGlobal(QPoint(0, 0)), picker->size());
  EXPECT_EQ(popup->geometry().left(), pickerOnScreen.left());
  // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the row where the
  // picker must begin if the two touch.
  EXPECT_EQ(popup->geometry().bottom() + 1, pickerOnScreen.top());
  QTest::keyClick(popup, Qt::Key_Escape);
  Settle();
}

TEST_F(ColourPickerTest, LiveTrackingPicksEveryColourMovedOnto) {
  picker->SetTrackSelection(true);
  CColourPaletteWnd* popup = Open(kRed);
  QTest::keyClick(popup, Qt::Key_Left);  // "自动"
  QTest::keyClick(popup, Qt::Key_Left);  // the more box: the initial colour
  QTest::keyClick(popup, Qt::Key_Left);  // the last cell
  // Tracking writes each hot colour to the picker before anything is confirmed; Escape must then
  // undo it.
  EXPECT_EQ(picker->GetPickedColour(), MakeColorRef(255, 255, 255));
  EXPECT_EQ(SwatchColour(*picker), QColor(255, 255, 255));
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_EQ(picker->GetPickedColour(), kRed);
  Settle();
}

TEST_F(ColourPickerTest, PopupWithoutTextBoxes) {
  // An empty text removes its box, and without the automatic box the automatic colour has no item
  // to mark as chosen.
  picker->SetDefaultText(QString());
  picker->SetMoreText(QString());
  CColourPaletteWnd* popup = Open(kAutomaticColour);
  EXPECT_EQ(popup->ChosenIndex(), kNoItem);
  // Eight columns of 18 plus a margin of 2 on each side make 148; five rows make 94.
  EXPECT_EQ(popup->size(), QSize(148, 94));
  QTest::keyClick(popup, Qt::Key_Up);  // no boxes: the last cell
  EXPECT_EQ(popup->HotIndex(), 39);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(picker->GetPickedColour(), MakeColorRef(255, 255, 255));
  Settle();
}

TEST(ColourPicker, DrawsItsColourOrTheButtonFace) {
  QWidget host;
  auto* picker = new CColourPicker(&host);
  picker->setGeometry(0, 0, 126, 18);
  picker->PreSubclassWindow();
  const int side = std::max(picker->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 10);
  // The height follows the style's scroll bar extent, not the 18 asked for: an extent of 16 gives
  // 126 x 20.
  EXPECT_EQ(picker->size(), QSize(126, side + 4));
  const QColor face = picker->palette().color(QPalette::Button);
  // The start colour is the button face.
  EXPECT_EQ(SwatchColour(*picker), face);
  picker->SetPickedColour(kBlue);
  EXPECT_EQ(SwatchColour(*picker), QColor(0, 0, 255));
  picker->setEnabled(false);
  // Disabling hides the colour without losing it: the swatch is blue again below once the picker
  // is enabled.
  EXPECT_EQ(SwatchColour(*picker), face);
  // Editing the label colour leaves the swatch alone.
  picker->setEnabled(true);
  // From here the picked colour is the label's, so reading it back gives red while the swatch
  // keeps its blue.
  picker->SetPickTarget(CColourPicker::PickTarget::LabelColour);
  picker->SetPickedColour(kRed);
  EXPECT_EQ(picker->GetPickedColour(), kRed);
  EXPECT_EQ(SwatchColour(*picker), QColor(0, 0, 255));
  // A narrow picker widens to hold two arrow boxes.
  picker->setGeometry(0, 0, 10, 40);
  picker->PreSubclassWindow();
  // Both dimensions are corrected: with a side of 16, the 10 x 40 picker becomes 36 x 20.
  EXPECT_EQ(picker->size(), QSize(2 * (side + 2), side + 4));
}
