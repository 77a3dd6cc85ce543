#pragma once

#include <QString>
#include <QWidget>

#include "colour_palette.h"
#include "colour_palette_layout.h"

// The colour picker's popup: the box "自动", the 40 named colours and the
// box "更多颜色..." (which opens the colour dialog). A text box is shown when
// its text is not empty.
//
// While open it has the mouse and the keyboard (a Qt::Popup). Moving onto an
// item, by pointer or arrow keys, makes it hot and reports its colour
// (UWM_COLOUR_CHANGE). Return, Space or a button release inside the popup
// confirm (UWM_COLOUR_ACCEPT with the last colour moved onto, the initial
// one if none); Escape, a release outside, the popup being closed otherwise
// or the application losing activation cancel (UWM_COLOUR_CANCEL with the
// initial colour). Confirming the more box first runs the colour dialog;
// cancelling that cancels the choice. After the report the popup hides and
// deletes itself; while the colour dialog runs it stays on screen.
//
// UI thread only. The popup is a child of its owner and dies with it.
class CColourPaletteWnd : public QWidget {
  Q_OBJECT

 public:
  CColourPaletteWnd(QWidget* owner, ColorRef colour, const QString& automaticText,
                    const QString& moreText);

  // Shows the popup under a picker at this place on the screen (left edges
  // aligned), or above it when there is no room below.
  void Open(const QRect& pickerOnScreen);

  int HotIndex() const { return m_nHotIndex; }
  int ChosenIndex() const { return m_nChosenIndex; }
  ColorRef CurrentColour() const { return m_crCurrent; }
  const PaletteLayout& Layout() const { return m_layout; }

 signals:
  // UWM_COLOUR_CHANGE, UWM_COLOUR_ACCEPT or UWM_COLOUR_CANCEL, for the owner.
  void colourMessage(int message, ColorRef colour);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Ending { Confirm, Cancel };

  void SetHotIndex(int index);
  void EndSelection(Ending ending);
  // The colour chosen in the colour dialog, started from the initial one;
  // false when it was cancelled (or the popup went away meanwhile).
  bool ChooseMoreColour(ColorRef* colour);
  // Gives the mouse and keyboard back, staying on screen, so the colour
  // dialog can have them.
  void LeavePopupMode();
  void OnApplicationStateChanged(Qt::ApplicationState state);

  QString m_strAutomaticText;
  QString m_strMoreText;
  PaletteLayout m_layout;
  int m_nHotIndex = kNoItem;
  int m_nChosenIndex = kNoItem;
  ColorRef m_crInitial;
  ColorRef m_crCurrent;
  bool m_bDialogOpen = false;  // the colour dialog runs
  bool m_bEnded = false;       // reported and closing; nothing more happens
};
