#pragma once

#include <QListWidget>

// The thumbnail view: an icon-mode list of 96 x 72 pictures with their
// labels, in a fixed grid so that changing a label or picture never moves
// the other items. Ctrl+A selects every item; the context menu (menu 140),
// a double click and the start of a drag are handed on to the owner, which
// runs its own drag and drop (no drag image).
class CThumbnailListCtrl : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kThumbWidth = 96;
  static constexpr int kThumbHeight = 72;

  explicit CThumbnailListCtrl(QWidget* parent = nullptr);

  // The item clicked last (the selection mark), or -1.
  int GetSelectionMark() const;

 signals:
  // A command for the window the view serves: 1000 (add the selected
  // pictures) or 1004 (view) from the context menu.
  void commandRequested(int commandId);
  void listDoubleClicked();
  // The user began to drag items with the left button held down.
  void beginDrag();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
};
