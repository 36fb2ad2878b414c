#pragma once

#include "common/DateTime.h"
#include "reminders/PopupReminders.h"
#include "reminders/ReminderStore.h"

#include <QtGlobal>

#include <set>
#include <utility>
#include <vector>

namespace quellora {

class Clock;
class CountdownControl;
class PowerControl;
class ShellOpener;
class SoundPlayer;

// The reminder popup as the tick sees it.
class ReminderPopupControl {
 public:
  virtual ~ReminderPopupControl() = default;
  virtual bool IsOpen() const = 0;
  // Shows the newest entry of PopupReminders: opens the popup when it is closed (opening takes
  // in every entry), takes in the new entries when it is open.
  virtual void ShowArrivals() = 0;
};

// The status icons of the reminder list's rows.
class ReminderRowIcons {
 public:
  virtual ~ReminderRowIcons() = default;
  // Gives the row that carries `id` its icon, when the list is there and has that row; a list
  // that is not there is filled afresh when it next opens.
  virtual void SetRowIcon(int id, RowIcon icon) = 0;
};

// The once-a-second check of the reminders and what each due reminder then does: a reminder
// joins the popup (or runs its sound, program and web page when it is set not to pop up); shut
// down, log off, restart and lock go through the shutdown countdown; monitor off acts at once.
//
// A tick evaluates every second after the last one it evaluated, up to now, so that a timer that
// comes late, a busy moment or a suspended computer loses no reminder; a reminder due in several
// of those seconds is delivered once. When the clock goes back, the seconds are evaluated again
// (the reminders' repeat state follows the clock), but a reminder already delivered in one of
// them is not delivered again. A power action found more than a minute late is not carried out
// and is shown in the popup as missed instead.
class ReminderTick {
 public:
  struct Wiring {
    ReminderStore *store = nullptr;
    PopupReminders *popupReminders = nullptr;
    ReminderPopupControl *popup = nullptr;
    ReminderRowIcons *rowIcons = nullptr;
    CountdownControl *countdown = nullptr;
    PowerControl *power = nullptr;
    SoundPlayer *sound = nullptr;
    ShellOpener *shell = nullptr;
    const Clock *clock = nullptr;
  };

  // A power action later than this is missed.
  static constexpr qint64 kLatePowerSeconds = 60;
  // The longest stretch one tick catches up on; a clock set forward by more does not replay
  // everything in between.
  static constexpr qint64 kLongestCatchUp = 7 * 86400;
  // How far back deliveries are remembered for a clock that goes back; a repeated second older
  // than this delivers nothing.
  static constexpr qint64 kDeliveryMemory = 2 * 86400;

  explicit ReminderTick(Wiring wiring);

  // One tick, run by 提醒时钟 every second and once at once after a deletion.
  void Run();

  // The last second evaluated (TotalSeconds); only meaningful after the first Run.
  qint64 LastEvaluated() const { return next_ - 1; }

 private:
  struct Delivery {
    ReminderRecord record;
    qint64 second = 0;
  };

  void Deliver(Delivery &delivery, qint64 now);
  void StartOrReplaceCountdown(const ReminderRecord &r);
  bool Delivered(qint64 second, int id) const;

  Wiring w_;
  bool started_ = false;
  qint64 next_ = 0;                             // the next second to evaluate
  qint64 latest_ = 0;                           // the latest second ever evaluated
  std::set<std::pair<qint64, int>> delivered_;  // (second, id) of the recent firings
};

}  // namespace quellora
