/*
 * Drives the delay dialog through its edit box and buttons and checks what reaches the settings
 * store. A delay is stored before the dialog is built, because the constructor fills the edit box
 * from it. Confirm enters a text and presses OK; an accepted text closes the dialog and is stored,
 * a refused one leaves it open with one message. The last test goes through the viewer's command,
 * where the new delay must also reach a running slideshow.
 */
#include <QLineEdit>
#include <QPushButton>

#include "dialog_builder.h"
#include "dialog_driver.h"
#include "resource_ids.h"
#include "slide_show_delay_dialog.h"
#include "viewer_fixture.h"

namespace {

class SlideShowDelayTest : public ViewerTest {
 protected:
  // Types the text and presses OK; true when the dialog closed.
  bool Confirm(CSlideShowDelayDialog& dialog, const QString& text) {
    // The dialog has to be visible beforehand, or the result is true whatever OK did.
    dialog.DelayEdit()->setText(text);
    res::FindControlAs<QPushButton>(dialog, res::kIdOk)->click();
    return !dialog.isVisible();
  }
};

TEST_F(SlideShowDelayTest, StartsFromTheStoredDelay) {
  Store(settings::kSlideShowDelay, 12);
  CSlideShowDelayDialog dialog(store);
  EXPECT_EQ(dialog.DelayEdit()->text(), QStringLiteral("12"));
  Store(settings::kSlideShowDelay, 250);  // kept within the range
  CSlideShowDelayDialog clamped(store);
  EXPECT_EQ(clamped.DelayEdit()->text(), QStringLiteral("100"));
}

// Blanks around the number are accepted. A whole number outside the range and a text that is no
// whole number get different messages.
TEST_F(SlideShowDelayTest, AcceptsZeroToAHundredAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool accepted;
    const char* message;
  };
  const Case cases[] = {
      {"100", true, ""},
      {" 0 ", true, ""},
      {"101", false, "请输入一个介于 0 和 100 之间的整数。"},
      {"-1", false, "请输入一个介于 0 和 100 之间的整数。"},
      {"2.5", false, "请输入一个整数。"},
      {"", false, "请输入一个整数。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store(settings::kSlideShowDelay, 7);
    // Made anew for each case, so the count of messages starts at none.
    RecordedMessages messages;
    CSlideShowDelayDialog dialog(store);
    dialog.show();
    EXPECT_EQ(Confirm(dialog, QString::fromUtf8(c.text)), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(messages.Texts().empty());
      EXPECT_EQ(settings::Read(store, settings::kSlideShowDelay), QString(c.text).toInt());
    } else {
      ASSERT_EQ(messages.Texts().size(), 1u);
      EXPECT_EQ(messages.Texts()[0], QString::fromUtf8(c.message));
      // No case enters 7, so finding it again proves that nothing was written.
      EXPECT_EQ(settings::Read(store, settings::kSlideShowDelay), 7);
    }
  }
}

TEST_F(SlideShowDelayTest, CancelStoresNothing) {
  Store(settings::kSlideShowDelay, 7);
  CSlideShowDelayDialog dialog(store);
  dialog.show();
  dialog.DelayEdit()->setText(QStringLiteral("30"));
  res::FindControlAs<QPushButton>(dialog, res::kIdCancel)->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(settings::Read(store, settings::kSlideShowDelay), 7);
}

TEST_F(SlideShowDelayTest, ANewDelayRestartsARunningSlideShow) {
  Add("a.bmp", 40, 30);
  Store(settings::kSlideShowDelay, 5);
  Open();
  viewer->ToggleSlideShow();
  // Has to be set up before the command, which does not return until the modal dialog is closed.
  AnswerNextModal<CSlideShowDelayDialog>([this](CSlideShowDelayDialog& dialog) {
    EXPECT_EQ(dialog.parentWidget(), viewer.get());
    EXPECT_TRUE(Confirm(dialog, QStringLiteral("9")));
  });
  viewer->OnCommand(res::viewer_dlg::kSlideShowDelay);
  EXPECT_EQ(viewer->SlideDelay(), 9);
  EXPECT_TRUE(viewer->IsSlideShow());
}

}  // namespace
