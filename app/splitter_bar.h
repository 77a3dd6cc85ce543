#pragma once

#include <QWidget>

// The bar that follows the pointer while a splitter is dragged: a halftone
// pattern drawn over the dialog, ignoring the mouse. Drawing it again at the
// same place takes it away, so erase-move-draw leaves one bar on screen.
class SplitterBar : public QWidget {
 public:
  explicit SplitterBar(QWidget& dialog);

  void Toggle(const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
