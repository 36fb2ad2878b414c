#pragma once

#include "dbus/ReminderBusRecord.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>

namespace quellora {

class Clock;
class LunarCalendar;
class ReminderStore;
struct ReminderChangeResult;

// Everything the service works with; all must outlive it.
struct ReminderBusWiring {
  ReminderStore &store;
  const LunarCalendar &calendar;
  const Clock &clock;  // the moment a line of quick-add text is said at
  QString home;        // the program's home folder: quellora-cli writes here only for the same home
  std::function<void()> showMainWindow;
  std::function<void()> openTodayWindow;
  // Syncs the reminders with the calendar account now and, when it has ended, calls `done` with
  // whether it completed and its report in words; empty where the program has no sync.
  std::function<void(std::function<void(bool completed, const QString &report)> done)> sync;
};

// The running program on the user's session bus: reminders added, deleted and listed through the
// program's one reminder store, and its main and today windows opened. Every added record passes
// CheckReminder first; a list of records is stored whole or not at all.
class ReminderBusService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quellora.Quellora1")
 public:
  explicit ReminderBusService(ReminderBusWiring wiring, QObject *parent = nullptr);
  ~ReminderBusService() override;

  // Puts the object on the bus and claims the name. False with the reason when there is no bus
  // or the name has an owner (another copy for another home); nothing stays registered then.
  bool Register(QDBusConnection bus, QString *problem);

 public slots:
  Q_SCRIPTABLE QString Home();
  Q_SCRIPTABLE int AddReminder(const QVariantMap &record);
  Q_SCRIPTABLE QList<int> AddReminders(const QList<QVariantMap> &records);
  // A reminder said in one line of Chinese ("明天下午3点开会"), read as the quick-add box reads
  // it at the program's now; its id, or an error that names what was not understood.
  Q_SCRIPTABLE int AddReminderFromText(const QString &text);
  Q_SCRIPTABLE void DeleteReminder(int id);
  Q_SCRIPTABLE quellora::ReminderBusRows ListReminders();
  Q_SCRIPTABLE void ShowMainWindow();
  Q_SCRIPTABLE void OpenTodayWindow();
  // Syncs with the calendar account and answers when the sync has ended (the program's loop goes
  // on meanwhile): whether it completed, and its report.
  Q_SCRIPTABLE bool Sync(QString &report);

 signals:
  // Reminders were added or deleted: the list page and the today window show them anew.
  void RemindersChanged();

 private:
  bool CallerAllowed();
  void Refuse(const char *error, const QString &message);
  // Sends the bus error that matches a refused change; true when the change was made.
  bool Accepted(const ReminderChangeResult &result);

  ReminderBusWiring wiring_;
  QDBusConnection bus_;
  bool registered_ = false;
};

}  // namespace quellora
