/*
 * Keeps no flag of its own: the widget's visibility and geometry are the whole state that Toggle
 * compares with the new rectangle. It starts hidden, so the first Toggle shows it.
 */
#include "splitter_bar.h"

#include <QPainter>

SplitterBar::SplitterBar(QWidget& dialog) : QWidget(&dialog) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

void SplitterBar::Toggle(const QRect& rect) {
  if (isVisible() && geometry() == rect) {
    hide();
    return;
  }
  setGeometry(rect);
  raise();
  show();
}

void SplitterBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the pattern's dots are painted; the dialog shows between them.
  painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
}
