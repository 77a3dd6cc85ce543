/*
 * Both the arrow buttons and the buddy's Up and Down keys end in Step, which reads the number
 * through Pos and stores and shows the new one through SetPos. The buddy's text takes precedence
 * over m_pos, which serves when there is no buddy or its text is no number.
 */
#include "up_down_control.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace res {

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  for (QToolButton* button : {m_up, m_down}) {
    button->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was, for instance in the edit.
    button->setFocusPolicy(Qt::NoFocus);
  }
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownControl::SetBuddy(QLineEdit* buddy) {
  if (m_buddy) m_buddy->removeEventFilter(this);
  m_buddy = buddy;
  if (m_buddy) m_buddy->installEventFilter(this);
}

void UpDownControl::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  // Only the stored position is adjusted; the buddy's text stays until the next SetPos or Step.
  m_pos = Clamp(m_pos);
}

void UpDownControl::SetPos(int pos) {
  m_pos = Clamp(pos);
  if (m_buddy) m_buddy->setText(QString::number(m_pos));
}

int UpDownControl::Pos() const {
  if (!m_buddy) return m_pos;
  bool ok = false;
  const int number = m_buddy->text().trimmed().toInt(&ok);
  // A typed number is returned as it is, even outside the range.
  return ok ? number : m_pos;
}

void UpDownControl::Step(int steps) {
  const long long direction = m_upper >= m_lower ? 1 : -1;
  // With lower 10 and upper 1 the up arrow subtracts: 5 becomes 4. The sum is a long long, so a
  // typed INT_MAX plus 1 is clamped instead of overflowing.
  SetPos(Clamp(Pos() + direction * steps));
}

int UpDownControl::Clamp(long long pos) const {
  const long long low = std::min(m_lower, m_upper);
  const long long high = std::max(m_lower, m_upper);
  return static_cast<int>(std::clamp(pos, low, high));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_buddy && m_arrowKeys && isEnabled() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // Swallows the key, so the edit does not handle it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  m_up->setGeometry(0, 0, width(), half);
  // The lower button takes the odd pixel: height 21 gives 10 and 11.
  m_down->setGeometry(0, half, width(), height() - half);
}

}  // namespace res
