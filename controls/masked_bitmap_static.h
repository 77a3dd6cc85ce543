#pragma once

#include <QLabel>
#include <QRgb>

// A bitmap static that draws its picture with one key colour transparent:
// where a pixel is exactly red 214, green 211, blue 206 the parent's
// background shows through; every other pixel is drawn. Without a picture it
// paints as a plain label.
class CMaskedBitmapStatic : public QLabel {
 public:
  static constexpr QRgb kKeyColour = qRgb(214, 211, 206);

  explicit CMaskedBitmapStatic(QWidget* parent = nullptr) : QLabel(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};
