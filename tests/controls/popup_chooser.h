#pragma once

#include <QStringList>

// Answers the next popup menu a control shows: records the texts of its
// items and then chooses the item with the command id (0: dismisses it).
class PopupChooser {
 public:
  explicit PopupChooser(int commandId);
  // Texts of the items of the popup that was shown; empty when none was.
  const QStringList& Texts() const { return m_texts; }

 private:
  void Answer();

  int m_commandId;
  QStringList m_texts;
};
