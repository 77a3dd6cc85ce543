/*
 * Lets the user edit a font record and a colour through widgets, which hold the style, effects and
 * colour, while two members hold the exact pixel height and whether a face was chosen. The
 * constructor fills the widgets first and connects their signals afterwards, so loading the
 * starting font does not count as a user's choice. Later changes lead to UpdateSample, which
 * restyles the sample from GetLogFont. GetLogFont lays the current choices over a copy of the
 * starting record and changes nothing in the dialog.
 */
#include "font_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "image/qt_bridge.h"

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

// Style items: index bit 0 italic, bit 1 bold.
constexpr std::array<const char*, 4> kStyles = {"常规", "斜体", "粗体", "粗斜体"};
constexpr int kItalicBit = 1;
constexpr int kBoldBit = 2;
constexpr int kSampleWidth = 220;
constexpr int kSampleHeight = 60;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kNormalWeight = 400;

// The colour itself travels as item data, so SetColor and GetColor work by value and not by the
// name shown.
void AddColour(QComboBox* combo, const QString& name, ColorRef colour) {
  QPixmap swatch(16, 12);
  swatch.fill(QColorFromColorRef(colour));
  combo->addItem(QIcon(swatch), name, QVariant::fromValue(colour));
}

}  // namespace

CFontDialog::CFontDialog(const LogFont& font, ColorRef colour, QWidget* parent)
    : QDialog(parent),
      m_font(font),
      m_pFace(new QFontComboBox(this)),
      m_pStyle(new QComboBox(this)),
      m_pSize(new QSpinBox(this)),
      m_pStrikeOut(new QCheckBox(QStringLiteral("删除线(&K)"), this)),
      m_pUnderline(new QCheckBox(QStringLiteral("下划线(&U)"), this)),
      m_pColours(new QComboBox(this)),
      m_pSample(new QLabel(QStringLiteral("AaBbYyZz 微软中文"), this)) {
  setWindowTitle(QStringLiteral("字体"));
  for (const char* style : kStyles) m_pStyle->addItem(QString::fromUtf8(style));
  m_pSize->setRange(1, 999);
  for (const NamedColour& entry : kStandardColours)
    AddColour(m_pColours, QString::fromUtf8(entry.name), entry.colour);
  m_pSample->setAlignment(Qt::AlignCenter);
  m_pSample->setFixedSize(kSampleWidth, kSampleHeight);

  auto* choices = new QFormLayout;
  choices->addRow(QStringLiteral("字体(&F):"), m_pFace);
  choices->addRow(QStringLiteral("字形(&Y):"), m_pStyle);
  choices->addRow(QStringLiteral("大小(&S):"), m_pSize);
  auto* effects = new QGroupBox(QStringLiteral("效果"), this);
  auto* effectsLayout = new QFormLayout(effects);
  effectsLayout->addRow(m_pStrikeOut);
  effectsLayout->addRow(m_pUnderline);
  effectsLayout->addRow(QStringLiteral("颜色(&C):"), m_pColours);
  auto* sample = new QGroupBox(QStringLiteral("示例"), this);
  (new QVBoxLayout(sample))->addWidget(m_pSample);
  auto* lower = new QHBoxLayout;
  lower->addWidget(effects);
  lower->addWidget(sample, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addLayout(lower);
  layout->addWidget(buttons);

  SetFace(QString::fromStdString(font.lfFaceName));
  SetPixelHeight(std::abs(font.lfHeight));
  // Weights from 600 up show as bold, so 600 comes back from GetLogFont as 700, and 500 as 400.
  SetStyle(font.lfWeight >= 600, font.lfItalic != 0);
  m_pStrikeOut->setChecked(font.lfStrikeOut != 0);
  m_pUnderline->setChecked(font.lfUnderline != 0);
  SetColor(colour);

  // A size typed or stepped by the user replaces the starting height.
  connect(m_pSize, &QSpinBox::valueChanged, this, [this](int points) {
    // A point is 1/72 inch: 12 points at 96 dpi give 12 * 96 / 72 = 16 pixels.
    m_nPixelHeight = static_cast<int>(std::lround(points * logicalDpiY() / 72.0));
    UpdateSample();
  });
  connect(m_pFace, &QComboBox::currentTextChanged, this, [this] {
    m_bFaceChosen = true;
    UpdateSample();
  });
  connect(m_pStyle, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
  connect(m_pStrikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
  connect(m_pUnderline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
  connect(m_pColours, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
  UpdateSample();
}

void CFontDialog::SetCurrentFont(const QFont& font) {
  SetFace(font.family());
  // Set by hand, because the combo emits no text change when the family is already the one shown,
  // and GetLogFont would then keep the starting face name.
  m_bFaceChosen = true;
  // pixelSize() is -1 for a font sized in points, so the height is then worked out from the
  // points.
  SetPixelHeight(font.pixelSize() > 0
                     ? font.pixelSize()
                     : static_cast<int>(std::lround(font.pointSizeF() * logicalDpiY() / 72.0)));
  SetStyle(font.weight() >= QFont::DemiBold, font.italic());
  m_pStrikeOut->setChecked(font.strikeOut());
  m_pUnderline->setChecked(font.underline());
}

// A substitute family is for display: GetLogFont keeps the starting name until m_bFaceChosen is
// set. An empty face stays empty.
QString CFontDialog::ShownFamily(const QString& face) {
  if (face.isEmpty() || QFontDatabase::families().contains(face, Qt::CaseInsensitive)) return face;
  return QFontInfo(QFont(face)).family();
}

void CFontDialog::SetFace(const QString& face) {
  const QString shown = ShownFamily(face);
  m_pFace->setCurrentFont(QFont(shown));
  m_pFace->setEditText(shown);
}

// Blocking the spin box keeps its rounded points from overwriting the exact height. At 96 dpi, 14
// pixels are 10.5 points, shown as 11, which would turn back into 15 pixels. The blocked signal
// cannot refresh the sample either, hence the direct call. A height of 0 is kept too, though the
// box shows its minimum of 1.
void CFontDialog::SetPixelHeight(int pixels) {
  m_nPixelHeight = pixels;
  const QSignalBlocker blocker(m_pSize);
  m_pSize->setValue(PointsFromPixels(pixels));
  UpdateSample();
}

void CFontDialog::SetStyle(bool bold, bool italic) {
  m_pStyle->setCurrentIndex((bold ? kBoldBit : 0) | (italic ? kItalicBit : 0));
}

int CFontDialog::PointsFromPixels(int pixels) const {
  return static_cast<int>(std::lround(pixels * 72.0 / logicalDpiY()));
}

void CFontDialog::SetColor(ColorRef colour) {
  int index = m_pColours->findData(QVariant::fromValue(colour));
  // At most one custom entry follows the 16 standard ones: with 17 items the last is removed, and
  // the new colour takes index 16 again.
  if (index < 0) {
    if (m_pColours->count() > static_cast<int>(kStandardColours.size()))
      m_pColours->removeItem(m_pColours->count() - 1);  // the previous custom colour
    AddColour(m_pColours, QStringLiteral("自定义"), colour);
    index = m_pColours->count() - 1;
  }
  m_pColours->setCurrentIndex(index);
}

LogFont CFontDialog::GetLogFont() const {
  LogFont font = m_font;
  // The limit counts UTF-16 units, as the cut comes before the conversion to UTF-8; the stored
  // name can be longer in bytes.
  if (m_bFaceChosen) font.lfFaceName = m_pFace->currentText().left(kMaxFaceNameChars).toStdString();
  font.lfHeight = -m_nPixelHeight;
  const int style = m_pStyle->currentIndex();
  font.lfWeight = (style & kBoldBit) ? kBoldWeight : kNormalWeight;
  font.lfItalic = (style & kItalicBit) ? 1 : 0;
  font.lfUnderline = m_pUnderline->isChecked() ? 1 : 0;
  font.lfStrikeOut = m_pStrikeOut->isChecked() ? 1 : 0;
  return font;
}

ColorRef CFontDialog::GetColor() const { return m_pColours->currentData().value<ColorRef>(); }

// Takes the family from the combo and not from the record, so a starting face that is not
// installed is sampled in the family shown for it.
void CFontDialog::UpdateSample() {
  const LogFont chosen = GetLogFont();
  QFont sample(m_pFace->currentText());
  sample.setPixelSize(std::max(1, m_nPixelHeight));
  sample.setBold(chosen.lfWeight >= kBoldWeight);
  sample.setItalic(chosen.lfItalic != 0);
  sample.setUnderline(chosen.lfUnderline != 0);
  sample.setStrikeOut(chosen.lfStrikeOut != 0);
  // Too large for the box, the sample shrinks until it fits.
  const QFontMetrics metrics(sample);
  // The tighter of the width and height ratios decides, after a margin of 8 and 4 pixels. A
  // metrics height of 112 gives 56 / 112 = 0.5, so a 100-pixel font is sampled at 50 if the width
  // allows it. The inner maximums prevent a division by zero.
  const double fit = std::min(
      {1.0, (kSampleWidth - 8.0) / std::max(1, metrics.horizontalAdvance(m_pSample->text())),
       (kSampleHeight - 4.0) / std::max(1, metrics.height())});
  if (fit < 1.0)
    sample.setPixelSize(std::max(1, static_cast<int>(std::floor(sample.pixelSize() * fit))));
  m_pSample->setFont(sample);
  QPalette palette = m_pSample->palette();
  palette.setColor(QPalette::WindowText, QColorFromColorRef(GetColor()));
  m_pSample->setPalette(palette);
}
