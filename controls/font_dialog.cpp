#include "font_dialog.h"

#include <array>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "qt_bridge.h"

namespace {

struct NamedColour {
  const char* name;  // UTF-8
  ColorRef colour;
};

// The colours a font dialog with effects offers, in its order.
constexpr std::array<NamedColour, 16> kStandardColours = {{
    {"黑色", MakeColorRef(0, 0, 0)},
    {"褐红色", MakeColorRef(128, 0, 0)},
    {"绿色", MakeColorRef(0, 128, 0)},
    {"橄榄色", MakeColorRef(128, 128, 0)},
    {"藏青色", MakeColorRef(0, 0, 128)},
    {"紫色", MakeColorRef(128, 0, 128)},
    {"深青色", MakeColorRef(0, 128, 128)},
    {"灰色", MakeColorRef(128, 128, 128)},
    {"银色", MakeColorRef(192, 192, 192)},
    {"红色", MakeColorRef(255, 0, 0)},
    {"酸橙色", MakeColorRef(0, 255, 0)},
    {"黄色", MakeColorRef(255, 255, 0)},
    {"蓝色", MakeColorRef(0, 0, 255)},
    {"紫红色", MakeColorRef(255, 0, 255)},
    {"水绿色", MakeColorRef(0, 255, 255)},
    {"白色", MakeColorRef(255, 255, 255)},
}};

QIcon Swatch(ColorRef colour) {
  QPixmap swatch(16, 12);
  swatch.fill(QColor(ColorRefRed(colour), ColorRefGreen(colour), ColorRefBlue(colour)));
  return QIcon(swatch);
}

void AddColour(QComboBox* combo, const QString& name, ColorRef colour) {
  combo->addItem(Swatch(colour), name, QVariant::fromValue(colour));
}

}  // namespace

CFontDialog::CFontDialog(const LogFont& font, ColorRef colour, QWidget* parent)
    : QDialog(parent), m_pChooser(new QFontDialog(this)), m_pColours(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("字体"));
  m_pChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  m_pChooser->setWindowFlags(Qt::Widget);
  for (const NamedColour& entry : kStandardColours)
    AddColour(m_pColours, QString::fromUtf8(entry.name), entry.colour);

  auto* colourLabel = new QLabel(QStringLiteral("颜色(&C):"), this);
  colourLabel->setBuddy(m_pColours);
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(colourLabel);
  colourRow->addWidget(m_pColours);
  colourRow->addStretch();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pChooser);
  layout->addLayout(colourRow);
  layout->addWidget(buttons);

  SetCurrentFont(QFontFromLogFont(font));
  SetColor(colour);
}

void CFontDialog::SetCurrentFont(const QFont& font) {
  // The chooser lists point sizes; a record gives pixels.
  QFont shown = font;
  if (shown.pixelSize() > 0) shown.setPointSizeF(shown.pixelSize() * 72.0 / logicalDpiY());
  m_pChooser->setCurrentFont(shown);
}

void CFontDialog::SetColor(ColorRef colour) {
  int index = m_pColours->findData(QVariant::fromValue(colour));
  if (index < 0) {
    if (m_pColours->count() > static_cast<int>(kStandardColours.size()))
      m_pColours->removeItem(m_pColours->count() - 1);  // the previous custom colour
    AddColour(m_pColours, QStringLiteral("自定义"), colour);
    index = m_pColours->count() - 1;
  }
  m_pColours->setCurrentIndex(index);
}

LogFont CFontDialog::GetLogFont() const { return LogFontFromQFont(m_pChooser->currentFont()); }

ColorRef CFontDialog::GetColor() const { return m_pColours->currentData().value<ColorRef>(); }
