// Preview opens the viewer on the selected images with the options (View
// images and View results are tested with the folder and the run).
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>

#include "main_dialog_fixture.h"

namespace {

// Clicks Preview three times on one dialog, changing the controls between clicks, and reads what
// each click added to viewers. The images and start position come from the selected list, while
// the options are collected afresh from the controls at every click. The preview flag is set once
// rotation, stamp or resizing is on.
TEST_F(MainDialogTest, PreviewShowsTheSelectedImagesWithTheOptions) {
  auto dialog = Open();
  Select(*dialog, {"/in/a.jpg", "/in/b.jpg"});
  auto* list = Control<CReportListCtrl>(*dialog, ids::kSelectedList);
  list->setCurrentItem(list->topLevelItem(1));

  // With resize, rotation and watermark off the pictures show unchanged.
  Control<QPushButton>(*dialog, ids::kPreview)->click();
  ASSERT_EQ(viewers.size(), 1u);
  // Compares addresses: the request points at the dialog's own path list, so that list has to
  // outlive the viewer's use of it.
  EXPECT_EQ(viewers[0].request.paths, &dialog->ViewPaths());
  EXPECT_EQ(viewers[0].paths, (std::vector<std::string>{"/in/a.jpg", "/in/b.jpg"}));
  EXPECT_EQ(viewers[0].request.mode, ViewerMode::SelectedList);
  EXPECT_EQ(viewers[0].request.startIndex, 1);
  EXPECT_FALSE(viewers[0].request.preview);

  Control<QCheckBox>(*dialog, ids::kRotate)->click();
  Control<QAbstractButton>(*dialog, ids::kRotate90)->click();
  Choose(*dialog, ids::kFormat, 1);  // "JPG"
  Control<QPushButton>(*dialog, ids::kPreview)->click();
  ASSERT_EQ(viewers.size(), 2u);
  const ConversionOptions& rotated = viewers[1].request.options;
  EXPECT_TRUE(viewers[1].request.preview);
  EXPECT_TRUE(rotated.bRotate());
  EXPECT_FALSE(rotated.bResize());
  EXPECT_FALSE(rotated.bStamp());
  EXPECT_EQ(rotated.nRotateType, RotateType::Right90);
  EXPECT_EQ(rotated.szFormat, "jpg");  // lower case, unlike the job's
  EXPECT_EQ(rotated.nWidth, 0) << "resize values only with resizing on";

  // A second click clears the rotation, so the stamp and resizing alone account for the preview
  // flag below.
  Control<QCheckBox>(*dialog, ids::kRotate)->click();
  Control<QCheckBox>(*dialog, ids::kStamp)->click();
  SetText(*dialog, ids::kStampText, "水印");
  Control<QCheckBox>(*dialog, ids::kResize)->click();
  SetText(*dialog, ids::kWidth, "320");
  Choose(*dialog, ids::kFormat, 0);
  Control<QPushButton>(*dialog, ids::kPreview)->click();
  ASSERT_EQ(viewers.size(), 3u);
  const ConversionOptions& stamped = viewers[2].request.options;
  EXPECT_TRUE(viewers[2].request.preview);
  EXPECT_FALSE(stamped.bRotate());
  EXPECT_EQ(stamped.szFormat, "");
  EXPECT_EQ(stamped.szStampText, "水印");
  EXPECT_EQ(stamped.pStampFont, &dialog->WatermarkFont());
  EXPECT_EQ(stamped.crStampColor, dialog->WatermarkColour());
  EXPECT_EQ(stamped.nWidth, 320);
  // Only the width was typed; 600 is what the height box already held.
  EXPECT_EQ(stamped.nHeight, 600);
}

// The width is refused although resizing is never ticked here: "12a" is not a whole number, so the
// click ends in one message and no viewer is opened.
TEST_F(MainDialogTest, PreviewOpensNothingWhenTheDataExchangeFails) {
  auto dialog = Open();
  Select(*dialog, {"/in/a.jpg"});
  SetText(*dialog, ids::kWidth, "12a");
  Control<QPushButton>(*dialog, ids::kPreview)->click();
  EXPECT_EQ(messages.Texts(), std::vector<QString>{kNotInteger});
  EXPECT_TRUE(viewers.empty());
}

}  // namespace
