#pragma once

#include "Controls.h"
#include "MemoryLockDigestFiles.h"
#include "RecordingDialogService.h"
#include "RecordingPowerControl.h"
#include "TestEnvironment.h"
#include "common/PasswordDigest.h"
#include "lock/PasswordLock.h"
#include "settings/SettingsStore.h"
#include "shutdown/BackupCountdown.h"
#include "shutdown/ShutdownCountdownWindow.h"

#include <QDir>

namespace quellora::test {

// The countdown with its backup count, wired to recorders: the power actions, the messages and
// the program's end are only noted. The lock knows the password "907381".
// The record of exactly one power action.
inline QList<RecordingPowerControl::Entry> Only(RecordingPowerControl::Action action, bool force) {
  return {{action, force}};
}

struct CountdownFixture {
  CountdownFixture()
      : settings(QDir(FreshFolder(QStringLiteral("countdown"))).filePath("config.ini")),
        digests(PasswordDigest(QStringLiteral("907381"))),
        lock(digests),
        actor(power, settings, [this] { ++programEnds; }),
        backup(actor),
        countdown(
            ShutdownCountdown::Wiring{lock, dialogs, actor, backup, QStringLiteral("907381")}) {}

  ShutdownCountdown &Window() { return *countdown.Window(); }
  // One second of both counts, the window's first when it is open.
  void Second() {
    if (countdown.IsOpen()) Window().Tick();
    if (backup.IsRunning()) backup.Tick();
  }
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) Second();
  }

  SettingsStore settings;
  MemoryLockDigestFiles digests;
  PasswordLock lock;
  RecordingPowerControl power;
  RecordingDialogService dialogs;
  int programEnds = 0;
  CountdownActor actor;
  BackupCountdown backup;
  ShutdownCountdownControl countdown;
};

}  // namespace quellora::test
