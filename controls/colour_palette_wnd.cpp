/*
 * Runs the popup from opening to its final report. Open computes the layout and the chosen item,
 * and painting, hit testing and arrow keys then read them; it has to come before any input, since
 * boxSize is 0 until then and HotItemAt divides by it. Pointer and arrow keys change the hot item
 * through SetHotIndex, while confirming, cancelling, closing and deactivation all meet in
 * EndSelection. Both report through colourMessage, whose slots may destroy the popup.
 */
#include "colour_palette_wnd.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

#include "colour_palette_painter.h"
#include "colour_palette_walk.h"
#include "image/qt_bridge.h"

namespace {

// The spacing unit of the layout: the width of a 3-D edge.
constexpr int kMargin = 2;

std::optional<PaletteStep> StepOfKey(int key) {
  switch (key) {
    case Qt::Key_Up: return PaletteStep::Up;
    case Qt::Key_Down: return PaletteStep::Down;
    case Qt::Key_Left: return PaletteStep::Left;
    case Qt::Key_Right: return PaletteStep::Right;
    default: return std::nullopt;
  }
}

}  // namespace

CColourPaletteWnd::CColourPaletteWnd(QWidget* owner, ColorRef colour, const QString& automaticText,
                                     const QString& moreText)
    : QWidget(owner, Qt::Popup),
      m_strAutomaticText(automaticText),
      m_strMoreText(moreText),
      m_crInitial(colour),
      m_crCurrent(colour) {
  // A click outside only ends the choice; it does not reach the window under
  // it (nor reopen the popup from its picker).
  setAttribute(Qt::WA_NoMouseReplay);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  // Without tracking, Qt sends move events only while a button is held, and hovering would make
  // nothing hot.
  setMouseTracking(true);
  setFont(QApplication::font("QMessageBox"));
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          &CColourPaletteWnd::OnApplicationStateChanged);
}

void CColourPaletteWnd::Open(const QRect& pickerOnScreen) {
  const PaletteBoxes boxes{!m_strAutomaticText.isEmpty(), !m_strMoreText.isEmpty()};
  const QFontMetrics metrics(font());
  QSize textExtent(0, 0);
  // Takes the larger width and height of the shown texts, so both boxes can share one size; an
  // empty text adds nothing.
  for (const QString& text : {m_strAutomaticText, m_strMoreText})
    if (!text.isEmpty())
      textExtent = textExtent.expandedTo(QSize(metrics.horizontalAdvance(text), metrics.height()));
  m_layout = LayOutPalette(kMargin, textExtent, boxes);
  // Marks the colour the popup was opened with; it stays put while the hot item moves.
  m_nChosenIndex = ChosenIndexFor(m_crInitial, boxes);

  const QPoint under(pickerOnScreen.x(), pickerOnScreen.y() + pickerOnScreen.height());
  // Null when the point lies on no screen, for example under a picker at the very bottom edge.
  const QScreen* screen = QGuiApplication::screenAt(under);
  if (!screen) screen = QGuiApplication::primaryScreen();
  setFixedSize(m_layout.window);
  setGeometry(QRect(
      KeepPaletteOnScreen(under, m_layout.window, screen->geometry(), pickerOnScreen.height()),
      m_layout.window));
  show();
}

// Stores the item and its colour before the signal, so a slot that asks the popup sees the new
// state. Moving onto the more box leaves m_crCurrent at the last colour, although the message
// carries the initial one.
void CColourPaletteWnd::SetHotIndex(int index) {
  m_nHotIndex = index;
  update();
  if (index == kAutomaticBox) {
    m_crCurrent = kAutomaticColour;
  } else if (index >= 0) {
    m_crCurrent = PaletteColours()[index].colour;
  }
  // The more box has no colour until the dialog gives one.
  emit colourMessage(UWM_COLOUR_CHANGE, index == kMoreBox ? m_crInitial : m_crCurrent);
}

void CColourPaletteWnd::EndSelection(Ending ending) {
  if (m_bEnded) return;
  // The colour dialog's event loop and the slots of colourMessage can both destroy the popup, so
  // members are touched afterwards only if it still exists.
  QPointer<CColourPaletteWnd> alive(this);
  if (ending == Ending::Confirm && m_nHotIndex == kMoreBox) {
    // While this is set, a cancel arriving from inside the dialog's event loop reports but does
    // not hide or delete the popup, which is the dialog's parent.
    m_bDialogOpen = true;
    ColorRef chosen = m_crCurrent;
    const bool accepted = ChooseMoreColour(&chosen);
    if (!alive) return;
    m_bDialogOpen = false;
    if (accepted) {
      m_crCurrent = chosen;
    } else {
      // Falls into the cancel branch below, which brings back the initial colour.
      ending = Ending::Cancel;
    }
  }
  if (ending == Ending::Cancel) m_crCurrent = m_crInitial;
  emit colourMessage(ending == Ending::Confirm ? UWM_COLOUR_ACCEPT : UWM_COLOUR_CANCEL,
                     m_crCurrent);
  // A cancel while the colour dialog runs (the application was left) is
  // reported at once; the popup ends when the dialog returns.
  if (!alive || m_bDialogOpen) return;
  // Set before hide(), so that later events reaching EndSelection before the deferred deletion
  // return at the top.
  m_bEnded = true;
  hide();
  // Deferred because the caller is usually one of the popup's own event handlers, which still has
  // to return into this object.
  deleteLater();
}

bool CColourPaletteWnd::ChooseMoreColour(ColorRef* colour) {
  LeavePopupMode();
  // The dialog is a child of the popup and dies with it. A null pointer after exec() therefore
  // means the popup may be gone too, and the function returns without touching a member.
  QPointer<QColorDialog> dialog = new QColorDialog(QColorFromColorRef(m_crInitial), this);
  const bool accepted = dialog->exec() == QDialog::Accepted;
  if (!dialog) return false;
  const QColor chosen = dialog->currentColor();
  delete dialog;
  if (!accepted) return false;
  *colour = ColorRefFromQColor(chosen);
  return true;
}

void CColourPaletteWnd::LeavePopupMode() {
  // Changing the window flags hides the widget and may recreate its window, so the place is saved
  // first and the popup shown again afterwards.
  const QRect place = geometry();
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setGeometry(place);
  show();
}

void CColourPaletteWnd::OnApplicationStateChanged(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive) EndSelection(Ending::Cancel);
}

bool CColourPaletteWnd::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int cell = CellAt(m_layout, help->pos());
  // Only cells have tooltips. Over a box or a margin the old tip is hidden, so it does not linger
  // from the last cell.
  if (cell == kNoItem) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), QString::fromUtf8(PaletteColours()[cell].name), this,
                       CellRect(m_layout, cell));
  }
  return true;
}

void CColourPaletteWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintPalette(painter, m_layout, {m_strAutomaticText, m_strMoreText, m_nHotIndex, m_nChosenIndex},
               palette(), font());
}

void CColourPaletteWnd::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<int> item = HotItemAt(m_layout, event->position().toPoint());
  // Moves within the hot item send no message, and a point that maps to no item keeps the old one.
  if (item && *item != m_nHotIndex) SetHotIndex(*item);
}

void CColourPaletteWnd::mousePressEvent(QMouseEvent* event) {
  // Unlike a standard popup, a press outside does not close it: the release
  // that follows ends the choice.
  event->accept();
}

void CColourPaletteWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The popup grabs the mouse, so releases outside arrive here as well. Inside, the hot item
  // counts and not the exact point: a release in the gap above the more box confirms the last item
  // moved onto.
  const bool inside = geometry().contains(event->globalPosition().toPoint());
  EndSelection(inside ? Ending::Confirm : Ending::Cancel);
}

void CColourPaletteWnd::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: EndSelection(Ending::Confirm); return;
    case Qt::Key_Escape: EndSelection(Ending::Cancel); return;
    default: break;
  }
  if (const std::optional<PaletteStep> step = StepOfKey(event->key())) {
    SetHotIndex(WalkPalette(m_nHotIndex, *step, m_layout.boxes));
    return;
  }
  QWidget::keyPressEvent(event);
}

void CColourPaletteWnd::closeEvent(QCloseEvent* event) {
  // Closed from outside (the toolkit closes popups on some window changes):
  // a cancel, which hides the popup itself.
  event->ignore();
  EndSelection(Ending::Cancel);
}
