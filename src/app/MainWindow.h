#pragma once

#include <QWidget>

namespace quellora {

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget *parent = nullptr);
};

}  // namespace quellora
