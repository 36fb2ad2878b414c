#pragma once

#include "dialogs/FileDialogs.h"

class QWidget;

namespace quellora {

// The program's file dialogs: Qt's own dialog (the same on every desktop), named as the
// request says, starting in the folder last used.
class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget *parent = nullptr) : parent_(parent) {}
  std::optional<QString> ChooseSaveFile(const FileDialogRequest &request) override;
  std::optional<QString> ChooseOpenFile(const FileDialogRequest &request) override;

 private:
  std::optional<QString> Choose(const FileDialogRequest &request, bool save);

  QWidget *parent_;
  QString lastFolder_;
};

}  // namespace quellora
