#include <QApplication>

#include "main_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  CMainApp app;
  return app.InitInstance();
}
