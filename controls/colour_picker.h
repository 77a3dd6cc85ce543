#pragma once

#include <QPushButton>
#include <QString>

#include "colour_palette.h"

// A push button that shows a colour swatch and a drop-down arrow; a click
// opens the colour popup (CColourPaletteWnd) under it. It edits one colour,
// the swatch's fill colour by default; kAutomaticColour shows the button face.
//
// Every step of a choice reaches the host as colourMessage with the button's
// control id (its object name as a number): UWM_COLOUR_DROPDOWN when the
// popup opens, UWM_COLOUR_CHANGE for each colour moved onto, and at the end
// UWM_COLOUR_CLOSEUP followed by UWM_COLOUR_ACCEPT (the colour chosen, now
// picked) or UWM_COLOUR_CANCEL (the colour at the start, picked again). The
// messages are delivered synchronously. UI thread only.
class CColourPicker : public QPushButton {
  Q_OBJECT

 public:
  // Which colour the picker edits.
  enum class PickTarget { LabelColour = 1, FillColour = 2 };

  explicit CColourPicker(QWidget* parent = nullptr);

  // Called once by the host after the control has its place: keeps the
  // position and width (at least room for two arrows) and sets the height
  // to one arrow box inside the edges.
  void PreSubclassWindow();

  ColorRef GetPickedColour() const;
  // Stores the colour and redraws at once.
  void SetPickedColour(ColorRef colour);

  // With live tracking, every colour moved onto is picked at once.
  void SetTrackSelection(bool on) { m_bTrackSelection = on; }
  void SetPickTarget(PickTarget target) { m_nPickTarget = target; }
  // Texts of the popup's boxes; an empty text leaves its box out.
  void SetDefaultText(const QString& text) { m_strDefaultText = text; }
  void SetMoreText(const QString& text) { m_strMoreText = text; }

  bool IsPopupOpen() const { return m_bPopupOpen; }

 signals:
  void colourMessage(int message, ColorRef colour, int controlId);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnClicked();
  void OnPopupMessage(int message, ColorRef colour);
  // The side of the square drop-down arrow box.
  int ArrowSide() const;
  int ControlId() const;

  bool m_bPopupOpen = false;
  bool m_bTrackSelection = false;
  ColorRef m_crColourBk;    // fill colour of the swatch
  ColorRef m_crColourText;  // colour of the button's text
  PickTarget m_nPickTarget = PickTarget::FillColour;
  QString m_strDefaultText;
  QString m_strMoreText;
};
