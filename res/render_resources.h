#pragma once

#include <QString>
#include <QStringList>

namespace res {

// Builds every dialog template offscreen and writes "dialog-<id>.png" for
// each into the folder, together with the pictures ("bitmap-<id>.png",
// "icon-128.png", "gif-153.gif" when the GIF encoder works), so the
// resources can be looked at. Returns the files written; the folder is
// created when missing. Needs a QApplication.
QStringList RenderResources(const QString& folder);

}  // namespace res
