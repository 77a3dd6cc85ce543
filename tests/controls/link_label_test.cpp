/*
 * Clicks and sizes a CLinkLabel and checks its geometry, texts, drawing and the way it opens an
 * address. Most tests set up the label first and then call PreSubclassWindow, which applies the
 * fit, cursor and tooltip. The click tests swap in launchers from Launches, which record each
 * attempt and answer with preset success or failure, so the path from desktop to browser command
 * to message can be followed without opening anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <QImage>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "dialog_driver.h"
#include "link_label.h"

namespace {

// Records how the label tried to open its address.
struct Launches {
  bool desktopSucceeds = true;
  std::vector<QUrl> desktop;
  std::vector<std::pair<QString, QStringList>> programs;

  bool browserStarts = true;

  ui::UrlLaunchers Launchers() {
    // Both lambdas keep a pointer to this object, so it must outlive every click on the label.
    // They read the two flags when called, which lets a test change the outcome after
    // SetUrlLaunchers.
    return {[this](const QUrl& url, const std::function<void(bool)>& done) {
              desktop.push_back(url);
              // The answer comes before the launcher returns, so a fallback has already run when
              // the mouse click returns.
              done(desktopSucceeds);
            },
            [this](const QString& program, const QStringList& arguments) {
              programs.emplace_back(program, arguments);
              return browserStarts;
            }};
  }
};

}  // namespace

TEST(LinkLabel, FitsItselfToItsTextKeepingTheAlignedEdge) {
  const QRect start(10, 20, 200, 40);
  struct Case {
    const char* name;
    Qt::Alignment alignment;
    // The expected rectangle for a text of w x h pixels.
    std::function<QRect(int w, int h)> expected;
  };
  // QRect::right() is 10 + 200 - 1 = 209, so adding 1 gives the edge at 210; a text 120 wide then
  // starts at x = 90.
  const Case cases[] = {
      {"left, top", Qt::AlignLeft | Qt::AlignTop,
       [&](int w, int h) { return QRect(10, 20, w, h); }},
      {"right edge kept", Qt::AlignRight | Qt::AlignTop,
       [&](int w, int h) { return QRect(start.right() + 1 - w, 20, w, h); }},
      {"centre kept", Qt::AlignHCenter | Qt::AlignTop,
       [&](int w, int h) {
         // The same whole number comes off both sides, so an odd remainder stays in the width: w =
         // 121 gives shrink 39, x = 49 and a width of 122.
         const int shrink = (200 - w) / 2;
         return QRect(10 + shrink, 20, 200 - 2 * shrink, h);
       }},
      {"middle kept", Qt::AlignLeft | Qt::AlignVCenter,
       [&](int w, int h) {
         // Rounds as the width does: h = 15 gives shrink 12, y = 32 and a height of 16.
         const int shrink = (40 - h) / 2;
         return QRect(10, 20 + shrink, w, 40 - 2 * shrink);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    auto* label = new CLinkLabel(&parent);
    label->setText(QStringLiteral("quorvane.example.com"));
    label->setAlignment(c.alignment);
    label->setGeometry(start);
    // Comes after text, alignment and geometry, since the expected rectangle depends on all three.
    label->PreSubclassWindow();
    const QFontMetrics metrics = label->fontMetrics();
    EXPECT_EQ(label->geometry(),
              c.expected(metrics.horizontalAdvance(label->text()), metrics.height()));
  }
}

TEST(LinkLabel, TextAndDisplayTextFillEachOther) {
  struct Case {
    const char* text;
    const char* displayText;
    const char* shown;
  };
  const Case cases[] = {
      {"", "home page", "home page"},
      {"quorvane.example.com", "", "quorvane.example.com"},
      {"site", "the site", "site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLinkLabel label;
    label.setText(QString::fromUtf8(c.text));
    label.SetDisplayText(QString::fromUtf8(c.displayText));
    label.PreSubclassWindow();
    EXPECT_EQ(label.text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(label.toolTip(), label.DisplayText());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST(LinkLabel, DrawsUnderlinedInLinkBlue) {
  CLinkLabel label;
  label.setText(QStringLiteral("quorvane.example.com"));
  label.PreSubclassWindow();
  const QImage shown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The underline is a solid run of the link colour under the text.
  int longestRun = 0;
  for (int y = 0; y < shown.height(); ++y) {
    int run = 0;
    for (int x = 0; x < shown.width(); ++x) {
      // The mask drops the alpha byte. Any other colour resets the run, so scattered pixels of the
      // glyphs don't add up; a label 120 wide needs more than 90 link-coloured pixels in a row.
      run = (shown.pixel(x, y) & 0xFFFFFF) == (qRgb(0, 0, 238) & 0xFFFFFF) ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GT(longestRun, shown.width() * 3 / 4);
}

TEST(LinkLabel, ClickOpensTheAddressThroughTheDesktopOrTheBrowserCommand) {
  // Blanks, quotes and shell characters must reach the browser as one argument.
  const QString address = QStringLiteral("https://example.com/a b?\"x\"&y=1;");
  for (const bool desktopSucceeds : {true, false}) {
    SCOPED_TRACE(desktopSucceeds);
    Launches launches;
    launches.desktopSucceeds = desktopSucceeds;
    CLinkLabel label;
    label.setText(QStringLiteral("link"));
    label.PreSubclassWindow();
    label.SetAddress(address);
    label.SetUrlLaunchers(launches.Launchers());

    // A right click must launch nothing, so the single desktop entry counted below belongs to the
    // left click.
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_TRUE(launches.desktop.empty());

    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(launches.desktop.size(), 1u);
    // The desktop gets a parsed QUrl, while the browser command below gets the address text
    // unchanged.
    EXPECT_EQ(launches.desktop[0], QUrl::fromUserInput(address));
    if (desktopSucceeds) {
      EXPECT_TRUE(launches.programs.empty());
    } else {
      ASSERT_EQ(launches.programs.size(), 1u);
      EXPECT_EQ(launches.programs[0].first, ui::BrowserCommand());
      EXPECT_EQ(launches.programs[0].second, QStringList{address});
    }
  }
}

// Without any browser the click shows the address in a message, to copy.
TEST(LinkLabel, WithoutABrowserShowsTheAddressToCopy) {
  const QString address = QStringLiteral("https://quorvane.example.com/");
  Launches launches;
  launches.desktopSucceeds = false;
  launches.browserStarts = false;
  QWidget window;
  auto* label = new CLinkLabel(&window);
  label->setText(QStringLiteral("link"));
  label->PreSubclassWindow();
  label->SetAddress(address);
  label->SetUrlLaunchers(launches.Launchers());
  // Created before the click so that the message is recorded.
  const RecordedMessages messages;
  QTest::mouseClick(label, Qt::LeftButton);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_TRUE(messages.Texts()[0].contains(address));

  // The label still holds the same launchers, which now report a started browser, so the count of
  // messages stays at one.
  launches.browserStarts = true;
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(messages.Texts().size(), 1u);
}
