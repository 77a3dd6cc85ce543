#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace res {

// A pair of small arrow buttons that steps a number in a buddy edit, as an
// up-down control with an automatic buddy that sets the buddy's number: a
// step reads the edit's number (keeping the last position when the text is
// not a number), moves it by one within the range and writes it back. With
// arrow keys on, Up and Down in the edit step it too. The edit stays an
// ordinary edit, so whatever is typed is checked where the dialog reads it.
class UpDownControl : public QWidget {
 public:
  explicit UpDownControl(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* buddy);
  QLineEdit* Buddy() const { return m_buddy; }
  void SetArrowKeys(bool on) { m_arrowKeys = on; }

  // The range in either order; the up arrow moves from lower towards upper.
  void SetRange(int lower, int upper);
  int Lower() const { return m_lower; }
  int Upper() const { return m_upper; }

  // Sets the position, kept within the range, and writes it into the buddy.
  void SetPos(int pos);
  // The buddy's number when it is one, else the last position.
  int Pos() const;

  // Moves by steps towards upper (negative: towards lower), within the range.
  void Step(int steps);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Clamp(long long pos) const;

  QToolButton* m_up;
  QToolButton* m_down;
  QLineEdit* m_buddy = nullptr;
  bool m_arrowKeys = false;
  int m_lower = 0;
  int m_upper = 100;
  int m_pos = 0;
};

}  // namespace res
