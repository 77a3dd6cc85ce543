/*
 * Renders the resources into a folder and checks that each dialog template has its picture there,
 * along with one bitmap and one icon.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>

#include "dialog_builder.h"
#include "dialog_templates.h"
#include "render_resources.h"
#include "temp_dir.h"

TEST(RenderResources, WritesOnePictureOfEveryDialog) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.File("out"));
  const QStringList written = res::RenderResources(folder);
  for (const res::DialogTemplate& dialogTemplate : res::AllDialogTemplates()) {
    const QString path = folder + QStringLiteral("/dialog-%1.png").arg(dialogTemplate.id);
    ASSERT_TRUE(written.contains(path)) << path.toStdString();
    // The expected size comes from building the same dialog afresh, so a picture that was scaled
    // or cropped, or that cannot be read back, fails the comparison.
    QDialog dialog;
    ASSERT_TRUE(res::BuildDialog(dialog, dialogTemplate.id));
    EXPECT_EQ(QImage(path).size(), dialog.size()) << dialogTemplate.id;
  }
  EXPECT_TRUE(written.contains(folder + QStringLiteral("/bitmap-134.png")));
  EXPECT_TRUE(written.contains(folder + QStringLiteral("/icon-128.png")));
}
