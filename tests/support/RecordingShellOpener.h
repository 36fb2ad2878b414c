#pragma once

#include "platform/ShellOpener.h"

#include <QList>
#include <QString>

namespace quellora::test {

// Records what the desktop would have opened or started, and succeeds unless told otherwise.
class RecordingShellOpener final : public ShellOpener {
 public:
  struct Entry {
    enum class Kind { Open, Start } kind;
    QString target;            // the URL as text, or the program's path
    QString workingDirectory;  // programs only

    bool operator==(const Entry &) const = default;
  };

  bool OpenUrl(const QUrl &url) override {
    entries_.append({Entry::Kind::Open, url.toString(), {}});
    return openSucceeds;
  }
  bool StartProgram(const QString &program, const QString &workingDirectory) override {
    entries_.append({Entry::Kind::Start, program, workingDirectory});
    return startSucceeds;
  }

  const QList<Entry> &Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

  bool openSucceeds = true;
  bool startSucceeds = true;

 private:
  QList<Entry> entries_;
};

}  // namespace quellora::test
