#pragma once

#include <utility>

#include <QColor>
#include <QLabel>
#include <QString>

#include "open_url.h"

// A static text that looks and acts like a web link: underlined text in link
// blue on a transparent background, a pointing hand over it, its text as a
// tooltip, and a click opens its address in the web browser; where no
// browser opens it, a message shows the address to copy.
class CLinkLabel : public QLabel {
 public:
  explicit CLinkLabel(QWidget* parent = nullptr);

  // Called once by the host dialog after the control has its text and place:
  // takes the display text from the text (or the text from the display text
  // when the text is empty), fits the control to its text when asked, and
  // sets the hand cursor and the tooltip.
  void PreSubclassWindow();

  void SetAddress(const QString& address) { m_strAddress = address; }
  const QString& Address() const { return m_strAddress; }
  // The text shown and used as tooltip; set before PreSubclassWindow.
  void SetDisplayText(const QString& text) { m_strDisplayText = text; }
  const QString& DisplayText() const { return m_strDisplayText; }

  // The message shown when no browser opened the address.
  static QString NoBrowserText(const QString& address);

  // Replaces the ways a click opens the address (tests).
  void SetUrlLaunchers(ui::UrlLaunchers launchers) { m_launchers = std::move(launchers); }

  // Moves and sizes the control to its text, keeping its left edge, its right
  // edge when right-aligned or its centre when centred; vertically its top,
  // or its middle when centred vertically.
  void FitToText();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString m_strAddress;
  QColor m_crLink{0, 0, 238};
  QColor m_crVisited{85, 26, 139};
  bool m_bVisited = false;  // nothing sets it: the link colour is always used
  bool m_bUnderline = true;
  bool m_bFitToText = true;  // nothing clears it: the control always fits its text
  QString m_strDisplayText;
  ui::UrlLaunchers m_launchers = ui::SystemUrlLaunchers();
};
