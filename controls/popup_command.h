#pragma once

#include <QPoint>

class QWidget;

// Shows the first popup of a menu resource at a screen point, as a control's
// context menu does, and returns the command chosen (0 when the menu was
// dismissed). The control hands the command on to the window it serves.
int TrackPopupCommand(int menuId, QWidget* parent, const QPoint& globalPos);
