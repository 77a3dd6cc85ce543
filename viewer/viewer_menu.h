#pragma once

class QMenu;
class QWidget;

// The viewer's state as its context menu shows it.
struct ViewerMenuFacts {
  int mode = 0;  // ViewerMode: the popup of menu 151 used
  int index = 0;
  int count = 0;
  bool zoomed = false;
  bool fullSize = true;
  bool animation = false;  // an animation or the error picture is shown
  bool openError = false;  // the file no longer exists
  bool slideShow = false;
  bool withoutMainWindow = false;  // no list to add the picture to
};

// The context menu for the facts: the popup of the viewer's mode with
// "下一张图片" and "上一张图片" greyed at the ends of the list, "实际大小" or
// "适合图像" checked by the size mode (neither while zoomed), the zoom and
// size items greyed (and "实际大小" checked) while an animation is shown,
// copy, move and delete greyed for a file that no longer exists, and
// "幻灯片" checked while the slideshow runs. Without a main window the
// folder popup has no "添加到列表中". Owned by parent.
QMenu* BuildViewerMenu(const ViewerMenuFacts& facts, QWidget* parent);
