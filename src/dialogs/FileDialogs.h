#pragma once

#include <QString>

#include <optional>

namespace quellora {

// What a file dialog is shown with. The filter is in Qt's form ("描述 (*.ext)").
struct FileDialogRequest {
  QString objectName;  // 备份对话框, 恢复对话框, 通用对话框5 …
  QString filter;
  QString defaultSuffix;  // without the dot; added to a chosen name that has no suffix
  QString suggestedName;  // empty for an open dialog
};

// The program's open and save dialogs, behind an interface so that tests script the answer.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<QString> ChooseSaveFile(const FileDialogRequest &request) = 0;
  virtual std::optional<QString> ChooseOpenFile(const FileDialogRequest &request) = 0;
};

// A "description|patterns" filter (pairs joined by "|") in Qt's form, one filter a line; a
// description that already ends in its patterns in brackets is kept as it is.
QString QtFilterOf(const QString &barFilter);
// "*.TXBAK" → "TXBAK".
QString SuffixOf(const QString &defaultExtension);
// The path with ".suffix" added when its file name has no suffix of its own.
QString WithDefaultSuffix(const QString &path, const QString &suffix);

}  // namespace quellora
