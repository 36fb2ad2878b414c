#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace quellora::test {

// What a run of quellora-cli gave.
struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

// Runs the built quellora-cli on the given home and waits for it to end (a minute at most).
inline CliRun RunCli(const QString &home, QStringList args) {
  QProcess process;
  args << QStringLiteral("--home") << home;
  process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"), std::move(args));
  process.waitForFinished(60000);
  return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace quellora::test
