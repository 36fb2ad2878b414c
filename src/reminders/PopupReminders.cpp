#include "reminders/PopupReminders.h"

namespace quellora {

PopupEntry PopupReminders::TakeLast() {
  PopupEntry last = std::move(entries_.back());
  entries_.pop_back();
  return last;
}

void PopupReminders::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
}

RepeatButton RepeatButtonFor(PopupStep step, const ReminderRecord &e) {
  const bool loop = e.txfs == ReminderMode::Loop;
  const bool pending = e.cftx >= kRepeatPending && e.txzt == kNotPaused;
  switch (step) {
    case PopupStep::Filled:
      if (pending) {
        if (loop) return RepeatButton::PauseLoop;
        return e.cfsj < 1 ? RepeatButton::Disabled : RepeatButton::CancelRepeat;
      }
      return loop && e.txzt == kPopupExpired ? RepeatButton::PauseLoop : RepeatButton::Disabled;
    case PopupStep::Opened:
    case PopupStep::Snoozed:
      if (e.cfsj < 1) {
        return loop && e.txzt == kNotPaused ? RepeatButton::PauseLoop : RepeatButton::Disabled;
      }
      return loop ? RepeatButton::PauseLoop : RepeatButton::CancelRepeat;
    case PopupStep::Paged:
      if (pending) return loop ? RepeatButton::PauseLoop : RepeatButton::CancelRepeat;
      return loop && e.txzt == kNotPaused ? RepeatButton::PauseLoop : RepeatButton::Disabled;
  }
  return RepeatButton::Disabled;
}

QString PopupModeText(const ReminderRecord &e) {
  QString text = QLatin1Char('[') + ModeText(e.txfs) + QLatin1Char(']');
  if (e.cfsj >= 1) text += QStringLiteral("[重复]");
  return text;
}

}  // namespace quellora
