#include <QApplication>

#include "allocator_settings.h"
#include "main_app.h"

int main(int argc, char** argv) {
  ReturnLargeBlocksToTheSystem();
  QApplication application(argc, argv);
  CMainApp app;
  // The arguments after the program's name, the toolkit's own taken out.
  return app.InitInstance(QApplication::arguments().mid(1));
}
