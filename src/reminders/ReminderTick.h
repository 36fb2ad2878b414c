#pragma once

#include "common/DateTime.h"
#include "reminders/PopupReminders.h"
#include "reminders/ReminderPopupControl.h"
#include "reminders/ReminderRowIcons.h"
#include "reminders/ReminderStore.h"

#include <QtGlobal>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quellora {

class ArrivalNotices;
class Clock;
class CountdownControl;
class PowerControl;
class ShellOpener;
class SoundPlayer;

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
//
// Reminders found late — several at once, any more than a minute after its moment, or any that
// fell due while the program was not running — come in
// one summary of missed reminders instead of one popup each: each shows its own moment and how
// late it was found, their programs and web pages are opened, and one sound plays for all.
//
// The first tick evaluates from the second after the one a previous run evaluated last, when it
// is told (ResumeAfter), so that what fell due while the program was not running is shown late
// rather than lost; at most kLongestCatchUp is looked back over.
//
// A reminder with a lateness limit (cqqx, minutes) found later than that is not carried out: it
// comes in the summary marked as skipped, with no sound, program or web page. Its repeats go on
// from the next occurrence.
class ReminderTick {
 public:
  // Everything the tick works with; all must outlive it.
  struct Wiring {
    ReminderStore &store;
    PopupReminders &popupReminders;
    ReminderPopupControl &popup;
    ReminderRowIcons &rowIcons;
    CountdownControl &countdown;
    PowerControl &power;
    SoundPlayer &sound;
    ShellOpener &shell;
    const Clock &clock;
    // A reminder found on time that these take (a desktop notification) skips the popup;
    // none: every reminder goes to the popup.
    ArrivalNotices *notices = nullptr;
  };

  // A power action later than this is missed.
  static constexpr qint64 kLatePowerSeconds = 60;
  // A reminder found more than this after its moment counts as late; a timer a moment behind
  // does not make a reminder late.
  static constexpr qint64 kLateSeconds = 5;
  // The longest stretch one tick catches up on; a clock set forward by more does not replay
  // everything in between.
  static constexpr qint64 kLongestCatchUp = 7 * 86400;
  // How far back deliveries are remembered for a clock that goes back; a repeated second older
  // than this delivers nothing.
  static constexpr qint64 kDeliveryMemory = 2 * 86400;

  explicit ReminderTick(Wiring wiring);

  // Whether a reminder found `lateness` seconds after its moment is past its lateness limit.
  static bool PastLateLimit(const ReminderRecord &r, qint64 lateness);

  // One tick, run by 提醒时钟 every second and once at once after a deletion. Answers whether
  // it delivered anything (which moves the delivered reminders on).
  bool Run();
  // Before the first Run: the last second a previous run of the program evaluated. The first
  // Run evaluates from the second after it (when that is not in the future).
  void ResumeAfter(qint64 lastEvaluated);

  // The last second evaluated (TotalSeconds); only meaningful after the first Run.
  qint64 LastEvaluated() const { return next_ - 1; }

 private:
  struct Delivery {
    ReminderRecord record;
    qint64 second = 0;
  };

  void Deliver(Delivery &delivery, qint64 now);
  // The deliveries of one Run that come as the summary of missed reminders, if they do.
  // A first Run that makes up what fell due while no program ran shows everything late as
  // missed.
  static bool IsSummary(const std::vector<Delivery> &deliveries, qint64 now, bool resuming);
  void DeliverSummary(std::vector<Delivery> &deliveries, qint64 now);
  // The list's icon of a delivered reminder, and the expiry of one that will not fire again.
  void MarkDelivered(ReminderRecord &r);
  void StartOrReplaceCountdown(const ReminderRecord &r);
  bool Delivered(qint64 second, int id) const;

  Wiring wiring_;
  bool started_ = false;
  std::optional<qint64> resumeAfter_;
  qint64 next_ = 0;                             // the next second to evaluate
  qint64 latest_ = 0;                           // the latest second ever evaluated
  std::set<std::pair<qint64, int>> delivered_;  // (second, id) of the recent firings
};

}  // namespace quellora
