// qv-render-icons FOLDER NAME SIZE...: writes the application icon as an icon
// theme holds it, FOLDER/hicolor/<n>x<n>/apps/NAME.png for every SIZE and
// FOLDER/hicolor/scalable/apps/NAME.svg, all painted by the same code as the
// window's icon. Runs at build time, without a display.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>

#include "pictures.h"

namespace {

// The scalable icon's own coordinate square; PaintAppIcon lays its shapes on
// a grid of 32.
constexpr int kSvgSize = 32;

bool MakeFolder(const QString& folder) {
  if (QDir().mkpath(folder)) return true;
  std::fprintf(stderr, "qv-render-icons: cannot create %s\n", qPrintable(folder));
  return false;
}

bool WriteSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(kSvgSize, kSvgSize));
  svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
  svg.setTitle(QStringLiteral("Quorvane"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  res::PaintAppIcon(painter, kSvgSize);
  // The generator reports no write errors of its own.
  return painter.end() && QFileInfo(path).size() > 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size >= 1 && size <= 1024) sizes.push_back(size);
  }
  if (argc < 4 || sizes.size() != static_cast<size_t>(argc - 3)) {
    std::fputs("usage: qv-render-icons FOLDER NAME SIZE...\n", stderr);
    return 2;
  }
  const QString theme = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("hicolor"));
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int size : sizes) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme, QString::number(size));
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!MakeFolder(folder) || !res::DrawAppIcon(size).save(path, "PNG")) {
      std::fprintf(stderr, "qv-render-icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  const QString folder = theme + QStringLiteral("/scalable/apps");
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".svg");
  if (!MakeFolder(folder) || !WriteSvg(path)) {
    std::fprintf(stderr, "qv-render-icons: cannot write %s\n", qPrintable(path));
    return 1;
  }
  return 0;
}
