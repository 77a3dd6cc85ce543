/*
 * Shows text as a link and opens an address on a click. The host sets the texts, then calls
 * PreSubclassWindow, which settles the text before FitToText measures it. A click hands the
 * address to the launchers, with a callback that shows it for copying.
 */
#include "link_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "cursors.h"
#include "message_box.h"
#include "resource_ids.h"

QString CLinkLabel::NoBrowserText(const QString& address) {
  return QStringLiteral("无法打开网页浏览器。请复制下面的地址，粘贴到浏览器中打开:\n\n%1")
      .arg(address);
}

CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
}

void CLinkLabel::PreSubclassWindow() {
  if (m_strDisplayText.isEmpty()) m_strDisplayText = text();
  if (text().isEmpty()) setText(m_strDisplayText);
  if (m_bFitToText) FitToText();
  setCursor(res::LoadCursor(res::cursor::kHand));
  setToolTip(m_strDisplayText);
}

void CLinkLabel::FitToText() {
  QRect rect = geometry();
  const QFontMetrics metrics = fontMetrics();
  const int textWidth = metrics.horizontalAdvance(text());
  const int textHeight = metrics.height();

  if (alignment() & Qt::AlignVCenter) {
    const int shrink = (rect.height() - textHeight) / 2;
    rect.adjust(0, shrink, 0, -shrink);
  } else {
    rect.setHeight(textHeight);
  }
  if (alignment() & Qt::AlignHCenter) {
    // Half the surplus comes off each side: a width of 100 with text of 40 loses 30 left and
    // right. Wider text makes shrink negative, and the control grows about its centre.
    const int shrink = (rect.width() - textWidth) / 2;
    rect.adjust(shrink, 0, -shrink, 0);
  } else if (alignment() & Qt::AlignRight) {
    // QRect's right() is left + width - 1, hence the + 1.
    rect.setLeft(rect.right() + 1 - textWidth);
  } else {
    rect.setWidth(textWidth);
  }
  setGeometry(rect);
}

void CLinkLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont linkFont = font();
  linkFont.setUnderline(m_bUnderline);
  painter.setFont(linkFont);
  painter.setPen(m_bVisited ? m_crVisited : m_crLink);
  painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    // Without a browser the user can still copy the address.
    const QPointer<CLinkLabel> self(this);
    // The callback holds its own copy of the address and a guarded pointer, so it reads nothing
    // from a destroyed label; the message then has no parent.
    const QString address = m_strAddress;
    ui::OpenUrl(m_strAddress, m_launchers, [self, address] {
      ui::ShowCopyableMessage(self ? self->window() : nullptr, NoBrowserText(address));
    });
  }
  QLabel::mouseReleaseEvent(event);
}
