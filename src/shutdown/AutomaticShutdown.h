#pragma once

#include <QString>
#include <QtGlobal>

namespace quellora {

class CountdownControl;
class IdleTime;
class PowerControl;
class SettingsStore;
class Uptime;

// The actions of the idle rule, in the order of the settings page's list.
enum class IdleActionKind : int { ShutDown = 0, LogOff = 1, Restart = 2, MonitorOff = 3, Lock = 4 };

// The two automatic actions of the settings page, checked once a second on the controller's
// monitor tick: a shut-down once the computer has run a set time, and an action once keyboard and
// pointer have been left alone a set time. Shut-down, log-off and restart go through the
// countdown (20 seconds, forced); the monitor and the lock act at once.
class AutomaticShutdown {
 public:
  static constexpr int kCountdownSeconds = 20;

  // `idle` may be null: without an idle source the idle rule never acts.
  AutomaticShutdown(SettingsStore &settings, const Uptime &uptime, IdleTime *idle,
                    CountdownControl &countdown, PowerControl &power);

  // Reads the two options as start-up does.
  void LoadSettings();

  // The automatic part of one monitor tick: the uptime rule, then the idle rule.
  void MonitorTick();

  bool UptimeShutdownOn() const { return uptimeOn_; }
  int UptimeShutdownMinutes() const { return uptimeMinutes_; }
  bool UptimeShutdownDone() const { return uptimeDone_; }
  bool IdleActionOn() const { return idleOn_; }
  int IdleMinutes() const { return idleMinutes_; }
  IdleActionKind IdleAction() const { return idleAction_; }
  // Whole seconds without input as of the last tick that asked.
  int IdleSeconds() const { return static_cast<int>(lastIdleMs_ / 1000); }

  // Switches the shutdown after start off, or on for `minutes`; on refuses a time below one
  // minute (false, nothing changed). Either switch lets the rule fire again.
  void SwitchUptimeShutdownOff();
  bool SwitchUptimeShutdownOn(int minutes);
  // Switches the idle rule off (its time and action stay stored), or on for `minutes` with the
  // action `action`; on refuses a time below one minute.
  void SwitchIdleActionOff();
  bool SwitchIdleActionOn(int minutes, IdleActionKind action);
  // The action chosen in the list, stored at once.
  void ChooseIdleAction(IdleActionKind action);

 private:
  void CheckUptime();
  void CheckIdle();
  void ActOnIdle();

  SettingsStore &settings_;
  const Uptime &uptime_;
  IdleTime *idle_;
  CountdownControl &countdown_;
  PowerControl &power_;

  bool uptimeOn_ = false;
  int uptimeMinutes_ = 0;
  bool uptimeDone_ = false;
  bool idleOn_ = false;
  int idleMinutes_ = 0;
  IdleActionKind idleAction_ = IdleActionKind::MonitorOff;
  qint64 lastIdleMs_ = 0;
};

// The minutes of an hour box and a minute box: each text read as a number (empty as 0).
int MinutesOfBoxes(const QString &hours, const QString &minutes);

// The computer's running time as the settings page shows it: hours, minutes and seconds, each
// with at least two digits ("03:07:45", "123:00:09").
QString RunningTimeText(qint64 milliseconds);

}  // namespace quellora
