/*
 * Records each power request as an Entry in call order, without acting on it; tests compare
 * Entries against expected values.
 */
#pragma once

#include "platform/PowerControl.h"

#include <QList>

namespace quellora::test {

// Records the power actions that would have been carried out.
class RecordingPowerControl final : public PowerControl {
 public:
  enum class Action { ShutDown, Restart, LogOff, Lock, MonitorOff };
  struct Entry {
    Action action;
    bool force = false;  // ExitSystem only

    // Compares both fields, so an expected entry must state force as well.
    bool operator==(const Entry &) const = default;
  };

  void ExitSystem(ExitKind kind, bool force) override {
    // Any kind other than ShutDown or Restart is recorded as LogOff.
    const Action action = kind == ExitKind::ShutDown  ? Action::ShutDown
                          : kind == ExitKind::Restart ? Action::Restart
                                                      : Action::LogOff;
    entries_.append({action, force});
  }
  // Lock and MonitorOff have no force flag and always record false.
  void LockComputer() override { entries_.append({Action::Lock, false}); }
  void MonitorOff() override { entries_.append({Action::MonitorOff, false}); }

  const QList<Entry> &Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  QList<Entry> entries_;
};

}  // namespace quellora::test
