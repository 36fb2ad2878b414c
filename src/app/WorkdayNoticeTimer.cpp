#include "app/WorkdayNoticeTimer.h"

#include "common/Clock.h"
#include "dialogs/DialogService.h"
#include "reminders/ReminderStore.h"
#include "reminders/WorkdayNotice.h"
#include "settings/SettingKeys.h"

namespace quellora {
namespace {

constexpr int kLookEveryMs = 30 * 60 * 1000;

}  // namespace

WorkdayNoticeTimer::WorkdayNoticeTimer(Services services, QObject *parent)
    : QObject(parent), services_(services) {
  timer_.setInterval(kLookEveryMs);
  connect(&timer_, &QTimer::timeout, this, [this] { CheckNow(); });
}

void WorkdayNoticeTimer::Start() {
  CheckNow();
  timer_.start();
}

bool WorkdayNoticeTimer::CheckNow() {
  const DateTime now = services_.clock.Now();
  // A home that cannot be written still hears of it only once a day.
  if (shownDay_ == NoticeDayText(now)) return false;
  const WorkdayNoticeState state{services_.store.CountWithWorkdayRule(),
                                 ReadText(services_.settings, settingkeys::kWorkdayNoticeDay)};
  const std::optional<QString> notice = MissingTableNotice(now, services_.workdays, state);
  if (!notice) return false;
  // Kept before the box shows: the box waits for the user, and the next look must not find the
  // day unmentioned meanwhile.
  shownDay_ = NoticeDayText(now);
  WriteTextBestEffort(services_.settings, settingkeys::kWorkdayNoticeDay, shownDay_);
  services_.dialogs.ShowNotice(*notice, QStringLiteral("节假日安排"));
  return true;
}

}  // namespace quellora
