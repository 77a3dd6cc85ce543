/*
 * Draws a button as a colour swatch with a drop arrow and keeps two colours, background and text,
 * of which m_nPickTarget selects the one being picked. A click opens the palette popup with that
 * colour; the popup's messages come back through OnPopupMessage, which updates the colour and
 * passes them on with the control id. One choice yields a dropdown message, then changes, then
 * closeup followed by accept or cancel. m_bPopupOpen keeps the arrow pushed in between.
 */
#include "colour_picker.h"

#include <algorithm>

#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QStyle>

#include "colour_palette_wnd.h"
#include "edge_drawing.h"
#include "image/qt_bridge.h"

namespace {

// The width and height of a 3-D edge.
constexpr int kEdge = 2;

// A downward triangle centred in the rectangle, about half its width.
void DrawArrowGlyph(QPainter& painter, const QRect& rect, const QColor& colour) {
  // The lowest bit makes the base odd, so the triangle ends in a single pixel. A 17 by 17
  // rectangle gives 8 | 1 = 9 and five rows, 9, 7, 5, 3 and 1 pixels wide.
  const int base = std::max(3, (std::min(rect.width(), rect.height()) / 2) | 1);
  const int rows = (base + 1) / 2;
  const int centreX = rect.x() + rect.width() / 2;
  const int top = rect.y() + (rect.height() - rows) / 2;
  for (int row = 0; row < rows; ++row) {
    const int half = rows - 1 - row;
    painter.fillRect(centreX - half, top + row, 2 * half + 1, 1, colour);
  }
}

// A scroll bar's down button: raised, or flat and the glyph one pixel down
// and right when pushed; an etched glyph when disabled.
void DrawDropArrow(QPainter& painter, const QRect& rect, const QPalette& palette, bool pushed,
                   bool enabled) {
  painter.fillRect(rect, palette.color(QPalette::Button));
  if (pushed) {
    const QColor shadow = palette.color(QPalette::Dark);
    DrawRing(painter, rect, shadow, shadow);
  } else {
    DrawEdge(painter, rect, kEdgeRaised, palette);
  }
  const QRect glyph = pushed ? rect.translated(1, 1) : rect;
  if (enabled) {
    DrawArrowGlyph(painter, glyph, palette.color(QPalette::ButtonText));
  } else {
    // The light copy goes first, one pixel down and right; the dark glyph then covers all but its
    // lower right rim, which looks engraved.
    DrawArrowGlyph(painter, glyph.translated(1, 1), palette.color(QPalette::Light));
    DrawArrowGlyph(painter, glyph, palette.color(QPalette::Dark));
  }
}

// A dotted rectangle that inverts what it covers, so it shows on any colour.
void DrawFocusRect(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  QPen pen(Qt::white, 0);
  pen.setDashPattern({1.0, 1.0});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel past the given width and height, so the rectangle
  // shrinks to stay inside.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

}  // namespace

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent),
      m_crColourBk(ColorRefFromQColor(palette().color(QPalette::Button))),
      m_crColourText(ColorRefFromQColor(palette().color(QPalette::ButtonText))),
      m_strDefaultText(QStringLiteral("自动")),
      m_strMoreText(QStringLiteral("更多颜色...")) {
  // Like an owner-drawn button, it never takes over the dialog's default
  // button: Return still presses "确定".
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &CColourPicker::OnClicked);
}

void CColourPicker::PreSubclassWindow() {
  const int side = ArrowSide();
  // With an arrow 17 wide the height becomes 21 and the width at least 38; a wider button keeps
  // its width, but the height is replaced.
  resize(std::max(width(), 2 * (side + kEdge)), side + 2 * kEdge);
}

int CColourPicker::ArrowSide() const {
  // The lower bound of 10 pixels keeps the arrow usable in styles with very thin scroll bars.
  return std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 5 * kEdge);
}

// Gives 0 when the object name is not a number.
int CColourPicker::ControlId() const { return objectName().toInt(); }

ColorRef CColourPicker::GetPickedColour() const {
  return m_nPickTarget == PickTarget::LabelColour ? m_crColourText : m_crColourBk;
}

void CColourPicker::SetPickedColour(ColorRef colour) {
  if (m_nPickTarget == PickTarget::LabelColour)
    m_crColourText = colour;
  else
    m_crColourBk = colour;
  // Paints at once instead of waiting for the event loop, so the swatch is up to date before the
  // messages that follow.
  repaint();
}

void CColourPicker::OnClicked() {
  m_bPopupOpen = true;
  repaint();
  auto* popup = new CColourPaletteWnd(this, GetPickedColour(), m_strDefaultText, m_strMoreText);
  // Connected before Open, so no message of the popup is missed. The popup deletes itself after
  // its choice, or goes with this button as its child.
  connect(popup, &CColourPaletteWnd::colourMessage, this, &CColourPicker::OnPopupMessage);
  popup->Open(QRect(mapToGlobal(QPoint(0, 0)), size()));
  emit colourMessage(UWM_COLOUR_DROPDOWN, GetPickedColour(), ControlId());
}

void CColourPicker::OnPopupMessage(int message, ColorRef colour) {
  if (message == UWM_COLOUR_CHANGE) {
    // Without tracking the picker keeps its old colour until the end, though the parent still
    // hears of each change.
    if (m_bTrackSelection) SetPickedColour(colour);
    emit colourMessage(UWM_COLOUR_CHANGE, colour, ControlId());
    return;
  }
  // The end of the choice: accepted, or cancelled with the initial colour.
  m_bPopupOpen = false;
  // Also undoes tracking on a cancel: a red picker that showed blue while hovering gets red back.
  // It precedes the signals, so slots that ask for the picked colour get the final one.
  SetPickedColour(colour);
  QPointer<CColourPicker> alive(this);
  emit colourMessage(UWM_COLOUR_CLOSEUP, colour, ControlId());
  // A slot of the closeup message may delete the picker, and then the last message is dropped.
  if (alive) emit colourMessage(message, colour, ControlId());
}

void CColourPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const bool enabled = isEnabled();
  const int side = ArrowSide();

  DrawDropArrow(painter, QRect(width() - side - kEdge, kEdge, side, height() - 2 * kEdge), colours,
                isDown() || m_bPopupOpen, enabled);
  DrawEdge(painter, rect(), kEdgeSunken, colours);

  // Ends where the arrow begins: with width 100 and side 17 the swatch covers x 2 to 81 and the
  // arrow 81 to 98.
  const QRect swatch = rect().adjusted(kEdge, kEdge, -kEdge - side, -kEdge);
  // A disabled picker hides its colour behind the plain button face, the same look as the
  // automatic colour.
  const bool faceColour = !enabled || m_crColourBk == kAutomaticColour;
  painter.fillRect(swatch,
                   faceColour ? colours.color(QPalette::Button) : QColorFromColorRef(m_crColourBk));

  if (!text().isEmpty()) {
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (enabled) {
      painter.setPen(m_crColourText == kAutomaticColour ? QColor(Qt::black)
                                                        : QColorFromColorRef(m_crColourText));
      painter.drawText(swatch, flags, text());
    } else {
      painter.setPen(colours.color(QPalette::Light));
      painter.drawText(swatch.translated(1, 1), flags, text());
      painter.setPen(colours.color(QPalette::Dark));
      painter.drawText(swatch, flags, text());
    }
  }
  // Shown, as the style does, once the keyboard has moved the focus.
  if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
    DrawFocusRect(painter, swatch.adjusted(1, 1, -1, -1));
}
