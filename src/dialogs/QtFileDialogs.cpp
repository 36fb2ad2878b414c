/*
 * Answers both open and save choices through one Qt file dialog, never the native one. It
 * remembers the folder of the last chosen file, so the next dialog of either kind opens there, in
 * the home folder before any choice.
 */
#include "dialogs/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace quellora {

std::optional<QString> QtFileDialogs::ChooseSaveFile(const FileDialogRequest &request) {
  return Choose(request, true);
}

std::optional<QString> QtFileDialogs::ChooseOpenFile(const FileDialogRequest &request) {
  return Choose(request, false);
}

std::optional<QString> QtFileDialogs::Choose(const FileDialogRequest &request, bool save) {
  QFileDialog dialog(parent_);
  dialog.setObjectName(request.objectName);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(request.filter);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
  if (!request.suggestedName.isEmpty()) dialog.selectFile(request.suggestedName);
  // Cancel, or an accept without a file, yields no value and leaves the remembered folder as it
  // was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return save ? WithDefaultSuffix(chosen, request.defaultSuffix) : chosen;
}

}  // namespace quellora
