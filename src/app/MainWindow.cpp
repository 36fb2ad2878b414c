#include "app/MainWindow.h"

namespace quellora {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint) {
  setFixedSize(560, 350);
  setWindowTitle(QStringLiteral("Quellora"));
}

}  // namespace quellora
