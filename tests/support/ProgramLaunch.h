#pragma once

#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace quellora::test {

// The built program (the tests that start it depend on its target).
inline QString ProgramPath() { return QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora"); }

// The environment of a program a test starts: this process's own, with the given platform plugin
// and the trace file the program writes a line to at each step (started, bus-registered,
// notice …, main-window-shown, …).
inline QProcessEnvironment ProgramEnvironment(
    const QString &trace, const QString &platform = QStringLiteral("offscreen")) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  env.insert(QStringLiteral("QUELLORA_TRACE_FILE"), trace);
  return env;
}

// Starts the built program with `arguments` in `env`, its errors (or all its output) passed on
// to this process's.
inline void StartProgram(QProcess &program, const QProcessEnvironment &env,
                         const QStringList &arguments,
                         QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(channels);
  program.start(ProgramPath(), arguments);
}

// Polls `condition`, serving this thread's events meanwhile; false when it still fails after
// `milliseconds`.
inline bool WaitFor(const std::function<bool()> &condition, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

// Waits until the trace file holds `line`; false after `milliseconds` or when the program ended
// without writing it.
inline bool WaitForTrace(const QString &trace, const QString &line, const QProcess &program,
                         int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!FileText(trace).contains(line)) {
    if (deadline.hasExpired() || program.state() == QProcess::NotRunning) return false;
    QTest::qWait(20);
  }
  return true;
}

}  // namespace quellora::test
