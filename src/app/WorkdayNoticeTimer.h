#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace quellora {

class Clock;
class DialogService;
class ReminderStore;
class SettingsStore;
class WorkCalendar;

// Looks now and then whether the user must be told that next year's holiday arrangements are
// missing (MissingTableNotice), and tells them at most once a day: the day is kept in config.ini,
// so a restart does not repeat it.
class WorkdayNoticeTimer final : public QObject {
 public:
  struct Services {
    const Clock &clock;
    const ReminderStore &store;
    const WorkCalendar &workdays;
    SettingsStore &settings;
    DialogService &dialogs;
  };
  explicit WorkdayNoticeTimer(Services services, QObject *parent = nullptr);

  // Looks at once and then every half hour.
  void Start();
  // One look: shows the notice when it is due. True when it was shown.
  bool CheckNow();

 private:
  Services services_;
  QTimer timer_;
  QString shownDay_;
};

}  // namespace quellora
