/*
 * Turns a dialog template into live child widgets. BuildDialog sets the font first, since the base
 * units come from it, then sizes the frame and walks the controls in order: the factory or
 * MakeStandardControl creates the widget, PictureOf and ApplyContent fill it, and PlaceControl
 * converts its dialog units to pixels. Object names carry the ids, so FindControl and
 * FindRadioGroup need no table of their own. Two things pass from one control to the next: the
 * previous widget, for up-down buddies, and the current radio group.
 */
#include "dialog_builder.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>

#include "pictures.h"
#include "resource_ids.h"
#include "up_down_control.h"

namespace res {

namespace {

// Multiplies in double, so the product cannot overflow an int. A width of 69 at base unit 6 gives
// 69 * 6 / 4 = 103.5, which becomes 104.
int MulDivRounded(int number, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(number) * numerator / denominator));
}

// BuildDialog and FindRadioGroup must both take the name from here. The prefix keeps a group apart
// from its first radio button, which is named by the bare id.
QString RadioGroupName(int firstId) { return QStringLiteral("radio-group-%1").arg(firstId); }

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The gap between a check mark or radio dot and its text, as narrow as in
// the layouts' own toolkit, so short captions beside them are not cut.
QWidget* WithNarrowSpacing(QWidget* button) {
  button->setStyleSheet(QStringLiteral("spacing: 3px"));
  return button;
}

QWidget* MakeStandardControl(const ControlTemplate& control, QWidget* parent) {
  const QString text = Text(control.text);
  switch (control.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(text, parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // Qt's default is to detect rich text, so a text with tags in it would be rendered instead
      // of shown as written.
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, parent);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: return new QPushButton(text, parent);
    case ControlKind::CheckBox: return WithNarrowSpacing(new QCheckBox(text, parent));
    case ControlKind::RadioButton: return WithNarrowSpacing(new QRadioButton(text, parent));
    case ControlKind::Edit: return new QLineEdit(parent);
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      // Splitting an empty string yields one empty entry, so without the test a combo with no text
      // would start with a blank item.
      if (!text.isEmpty()) combo->addItems(text.split(QLatin1Char('\n')));
      return combo;
    }
    case ControlKind::IconList: {
      auto* list = new QListWidget(parent);
      list->setViewMode(QListView::IconMode);
      list->setResizeMode(QListView::Adjust);
      list->setMovement(QListView::Static);
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      return list;
    }
    case ControlKind::ReportList: {
      auto* list = new QTreeWidget(parent);
      // A QTreeWidget starts with one column; zero leaves the list with none until columns are
      // added.
      list->setColumnCount(0);
      list->setRootIsDecorated(false);
      // Lets the view take one row's height for all of them, which holds only while the rows are
      // equally high.
      list->setUniformRowHeights(true);
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      return list;
    }
    case ControlKind::TreeView: {
      auto* tree = new QTreeWidget(parent);
      tree->setHeaderHidden(true);
      return tree;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::UpDown: return new UpDownControl(parent);
    case ControlKind::RichEdit: {
      auto* edit = new QPlainTextEdit(parent);
      edit->setReadOnly(true);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      return edit;
    }
    case ControlKind::Icon:
    case ControlKind::Bitmap: return new QLabel(parent);
    case ControlKind::EtchedLine: {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      return line;
    }
  }
  // Every ControlKind returns above, so only a value outside the enum gets here. The result is
  // never null, which BuildDialog counts on when it names the widget.
  return new QWidget(parent);
}

// The picture of an icon or bitmap control at the dialog's device pixels,
// or a null pixmap.
QPixmap PictureOf(const ControlTemplate& control, double scale) {
  if (control.picture == 0) return QPixmap();
  // The 32 by 32 is device independent: at scale 2 up to 64 by 64 pixels are asked for, and
  // PlaceControl turns them back into 32 by 32.
  if (control.kind == ControlKind::Icon)
    return LoadIcon(control.picture).pixmap(QSize(32, 32), scale);
  if (control.kind == ControlKind::Bitmap)
    return QPixmap::fromImage(LoadBitmap(control.picture, scale));
  return QPixmap();
}

// Runs before the dialog is shown, because Qt hides a window whose flags change. A modal frame
// returns early: setFixedSize has already given it its size.
void ApplyFrame(QDialog& dialog, DialogFrame frame, QSize clientSize) {
  switch (frame) {
    case DialogFrame::Modal:
      dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
      dialog.setFixedSize(clientSize);
      return;
    case DialogFrame::Sizable:
      dialog.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
      break;
    case DialogFrame::Popup: dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint); break;
  }
  dialog.resize(clientSize);
}

// Puts the control's text and picture into a widget the factory made.
void ApplyContent(QWidget* widget, const ControlTemplate& control, const QPixmap& picture) {
  // A QLabel shows either a picture or a text, so a picture wins and the template's text is
  // dropped.
  if (auto* label = qobject_cast<QLabel*>(widget); label && !picture.isNull()) {
    label->setPixmap(picture);
    return;
  }
  // Looks the property up by name, so it works for whatever class the factory returned; a widget
  // without a "text" property is left as it is. The template's text may be empty but not null.
  const int textProperty = widget->metaObject()->indexOfProperty("text");
  if (textProperty >= 0 && *control.text != '\0')
    widget->metaObject()->property(textProperty).write(widget, Text(control.text));
}

// A line edit centres its text's line box, which for the stand-in faces
// has much room above the letters; in the low edits of the layouts the
// letters then sit off centre. Shifting the line by text margins puts the
// middle of the capitals (and of Chinese characters, which reach about as
// high) at the middle of the box.
void CentreEditText(QLineEdit* edit) {
  QStyleOptionFrame frame;
  frame.initFrom(edit);
  frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
  const QRect inner = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
  const QFontMetrics metrics = edit->fontMetrics();
  // With an inner height of 18 at y 0, line height 20, ascent 16 and capital height 9, the
  // baseline is at 16 and the wanted one at 14, so the shift is 2.
  const int baseline = inner.y() + (inner.height() - metrics.height() + 1) / 2 + metrics.ascent();
  const int wanted = inner.y() + (inner.height() + metrics.capHeight() + 1) / 2;
  const int shift = baseline - wanted;
  // Opposite margins move the line without changing the height left for it; a positive shift moves
  // it up.
  if (shift != 0) edit->setTextMargins(0, -shift, 0, shift);
}

void PlaceControl(QWidget* widget, const ControlTemplate& control, DialogBaseUnits units,
                  const QPixmap& picture) {
  QRect rect = MapDialogRect(QRect(control.x, control.y, control.width, control.height), units);
  if (!picture.isNull()) rect.setSize(picture.deviceIndependentSize().toSize());
  // A combo's template height can far exceed its closed box: 99 units come to 149 pixels at a
  // vertical unit of 12. The size hint caps it.
  if (control.kind == ControlKind::ComboBox)
    rect.setHeight(std::min(rect.height(), widget->sizeHint().height()));
  if (auto* label = qobject_cast<QLabel*>(widget); label && picture.isNull()) {
    // A label wraps its text when it has room for two lines. A one-line label
    // grows down to the font's line height: substitute faces have more line
    // spacing than the face the layouts were drawn with.
    const int lineHeight = label->fontMetrics().height();
    label->setWordWrap(rect.height() >= 2 * lineHeight);
    rect.setHeight(std::max(rect.height(), lineHeight));
  }
  widget->setGeometry(rect);
  // Has to follow setGeometry, since CentreEditText measures the edit's current rectangle.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) CentreEditText(edit);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  // QFont::pixelSize() is -1 for a font set in points, as BuildDialog's is; QFontInfo gives the
  // size in pixels.
  const int em = QFontInfo(font).pixelSize();
  return {(em + 1) / 2, em};
}

QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units) {
  return QRect(MulDivRounded(dialogUnits.x(), units.x, 4),
               MulDivRounded(dialogUnits.y(), units.y, 8),
               MulDivRounded(dialogUnits.width(), units.x, 4),
               MulDivRounded(dialogUnits.height(), units.y, 8));
}

// Matches the built layout only while the dialog still has the font BuildDialog gave it.
QRect MapDialogRect(const QWidget& dialog, const QRect& dialogUnits) {
  return MapDialogRect(dialogUnits, BaseUnitsOf(dialog.font()));
}

bool BuildDialog(QDialog& dialog, int templateId, const ControlFactory& factory) {
  const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
  // An unknown template returns before the dialog is touched.
  if (!dialogTemplate) return false;

  dialog.setWindowTitle(Text(dialogTemplate->caption));
  dialog.setFont(QFont(Text(dialogTemplate->fontFace), dialogTemplate->fontPointSize));
  const DialogBaseUnits units = BaseUnitsOf(dialog.font());
  ApplyFrame(
      dialog, dialogTemplate->frame,
      MapDialogRect(QRect(0, 0, dialogTemplate->width, dialogTemplate->height), units).size());

  QWidget* previous = nullptr;
  QButtonGroup* radioGroup = nullptr;
  int staticCount = 0;
  for (const ControlTemplate& control : dialogTemplate->controls) {
    // A factory's widget must be a direct child of the dialog, or FindControl will not see it.
    QWidget* widget = factory ? factory(control, &dialog) : nullptr;
    const bool custom = widget != nullptr;
    if (!custom) widget = MakeStandardControl(control, &dialog);
    widget->setObjectName(control.id == kIdStatic ? QStringLiteral("static-%1").arg(staticCount++)
                                                  : QString::number(control.id));
    const QPixmap picture = PictureOf(control, dialog.devicePixelRatioF());
    // Standard widgets already have their text from MakeStandardControl; only factory widgets and
    // pictures are still to be filled.
    if (custom || !picture.isNull()) ApplyContent(widget, control, picture);
    PlaceControl(widget, control, units, picture);
    if (control.style & kDisabled) widget->setEnabled(false);
    if (control.style & kHidden) widget->setVisible(false);

    if (auto* button = qobject_cast<QPushButton*>(widget);
        button && control.kind == ControlKind::DefPushButton)
      button->setDefault(true);
    if (auto* upDown = dynamic_cast<UpDownControl*>(widget)) {
      // The buddy is null when the up-down comes first or the widget before it is no line edit.
      upDown->SetBuddy(qobject_cast<QLineEdit*>(previous));
      upDown->SetArrowKeys(control.style & kArrowKeys);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      // The group stays current across other kinds of control, so bitmaps may stand between its
      // radio buttons. A first radio button without kGroupStart still opens one.
      if ((control.style & kGroupStart) || !radioGroup) {
        radioGroup = new QButtonGroup(&dialog);
        radioGroup->setObjectName(RadioGroupName(control.id));
      }
      // The count is taken before the button joins, so the ids run 0, 1, 2 in template order.
      radioGroup->addButton(radio, static_cast<int>(radioGroup->buttons().size()));
    }
    previous = widget;
  }
  return true;
}

QWidget* FindControl(const QWidget& dialog, int id) {
  // Controls with this id share it and are named "static-<n>", so the id alone cannot pick one.
  if (id == kIdStatic) return nullptr;
  return dialog.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QButtonGroup* FindRadioGroup(const QWidget& dialog, int firstId) {
  return dialog.findChild<QButtonGroup*>(RadioGroupName(firstId), Qt::FindDirectChildrenOnly);
}

}  // namespace res
