/*
 * Saves the dialogs first, then the four bitmaps, the icon and the GIF, into one folder. Each
 * result passes through keep, which alone adds to the returned list, so a picture that fails is
 * left out and the rest still follow. An empty list means that the folder could not be made or
 * nothing was written.
 */
#include "render_resources.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>

#include "dialog_builder.h"
#include "dialog_templates.h"
#include "pictures.h"
#include "resource_ids.h"

namespace res {

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Empty bytes, as from a failed GIF encoding, are refused before the file is opened, so no empty
  // file is left behind.
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

QStringList RenderResources(const QString& folder) {
  QStringList written;
  const QDir dir(folder);
  // "." stands for the folder itself, created with its missing parents.
  if (!dir.mkpath(QStringLiteral("."))) return written;
  const auto keep = [&](const QString& name, bool ok) {
    if (ok) written << dir.filePath(name);
  };

  for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
    QDialog dialog;
    if (!BuildDialog(dialog, dialogTemplate.id)) continue;
    const QString name = QStringLiteral("dialog-%1.png").arg(dialogTemplate.id);
    keep(name, dialog.grab().save(dir.filePath(name)));
  }
  for (int id : {picture::kLoadingPlaceholder, picture::kRotate90, picture::kRotate180,
                 picture::kRotateMinus90}) {
    const QString name = QStringLiteral("bitmap-%1.png").arg(id);
    keep(name, LoadBitmap(id).save(dir.filePath(name)));
  }
  const QString icon = QStringLiteral("icon-%1.png").arg(picture::kAppIcon);
  keep(icon, DrawAppIcon(32).save(dir.filePath(icon)));
  const QString gif = QStringLiteral("gif-%1.gif").arg(picture::kErrorGif);
  keep(gif,
       WriteBytes(dir.filePath(gif), LoadResourceData(picture::kErrorGif, QStringLiteral("GIF"))));
  return written;
}

}  // namespace res
