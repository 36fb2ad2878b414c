#include "app/Application.h"

#include "app/MainWindow.h"

#include <QApplication>

namespace quellora {

int RunApplication(int argc, char *argv[]) {
  QApplication app(argc, argv);
  MainWindow window;
  window.show();
  return QApplication::exec();
}

}  // namespace quellora
