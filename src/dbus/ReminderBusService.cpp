#include "dbus/ReminderBusService.h"

#include "dbus/BusNames.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <unistd.h>

#include <vector>

namespace quellora {

ReminderBusService::ReminderBusService(ReminderBusWiring wiring, QObject *parent)
    : QObject(parent), w_(std::move(wiring)), bus_(QString()) {
  RegisterReminderBusTypes();
}

ReminderBusService::~ReminderBusService() {
  if (registered_) {
    bus_.unregisterService(QLatin1String(bus::kServiceName));
    bus_.unregisterObject(QLatin1String(bus::kObjectPath));
  }
}

bool ReminderBusService::Register(QDBusConnection bus, QString *problem) {
  if (!bus.isConnected()) {
    *problem = QStringLiteral("no session bus: %1").arg(bus.lastError().message());
    return false;
  }
  if (!bus.registerObject(QLatin1String(bus::kObjectPath), this,
                          QDBusConnection::ExportScriptableSlots)) {
    *problem = QStringLiteral("the object path %1 is taken").arg(QLatin1String(bus::kObjectPath));
    return false;
  }
  if (!bus.registerService(QLatin1String(bus::kServiceName))) {
    bus.unregisterObject(QLatin1String(bus::kObjectPath));
    *problem =
        QStringLiteral("the name %1 has another owner").arg(QLatin1String(bus::kServiceName));
    return false;
  }
  bus_ = bus;
  registered_ = true;
  return true;
}

// A session bus admits only connections of the user who runs it, which is what the methods may
// trust; the caller's uid is still asked of the bus, because a bus configured to admit others
// (or reached over TCP) would let a stranger change this user's reminders.
bool ReminderBusService::CallerAllowed() {
  if (!calledFromDBus()) return true;
  const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
  if (uid.isValid() && uid.value() == ::getuid()) return true;
  Refuse(bus::kErrorAccessDenied, QStringLiteral("only the user running the program may call it"));
  return false;
}

void ReminderBusService::Refuse(const char *error, const QString &message) {
  if (calledFromDBus()) sendErrorReply(QLatin1String(error), message);
}

QString ReminderBusService::Home() {
  if (!CallerAllowed()) return {};
  return w_.home;
}

int ReminderBusService::AddReminder(const QVariantMap &record) {
  const QList<int> ids = AddReminders({record});
  return ids.isEmpty() ? 0 : ids.first();
}

QList<int> ReminderBusService::AddReminders(const QList<QVariantMap> &maps) {
  if (!CallerAllowed()) return {};
  // Every record is checked before the first is stored.
  std::vector<ReminderRecord> records;
  records.reserve(static_cast<std::size_t>(maps.size()));
  for (qsizetype i = 0; i < maps.size(); ++i) {
    const QString which = maps.size() > 1 ? QStringLiteral("record %1: ").arg(i + 1) : QString();
    QString problem;
    std::optional<ReminderRecord> record = ReminderFromBusMap(maps[i], &problem);
    if (!record) {
      Refuse(bus::kErrorInvalid, which + problem);
      return {};
    }
    if (const auto found = CheckReminder(*record, *w_.calendar)) {
      Refuse(bus::kErrorInvalid, which + ReminderProblemText(*found));
      return {};
    }
    records.push_back(std::move(*record));
  }
  if (!w_.store->SaveAll(records)) {
    Refuse(bus::kErrorFailed, QStringLiteral("添加提醒失败！ %1").arg(w_.store->LastErrorText()));
    return {};
  }
  QList<int> ids;
  for (const ReminderRecord &record : records) ids << record.id;
  if (!ids.isEmpty()) emit RemindersChanged();
  return ids;
}

void ReminderBusService::DeleteReminder(int id) {
  if (!CallerAllowed()) return;
  if (id <= 0 || w_.store->IndexOf(id) < 0) {
    Refuse(bus::kErrorNotFound, QStringLiteral("no reminder with id %1").arg(id));
    return;
  }
  if (!w_.store->Delete(id)) {
    Refuse(bus::kErrorFailed,
           QStringLiteral("cannot delete reminder %1: %2").arg(id).arg(w_.store->LastErrorText()));
    return;
  }
  emit RemindersChanged();
}

ReminderBusRows ReminderBusService::ListReminders() {
  if (!CallerAllowed()) return {};
  ReminderRows rows;
  w_.store->FillList(rows);
  ReminderBusRows out;
  out.reserve(static_cast<qsizetype>(rows.size()));
  for (const ReminderRow &row : rows) {
    out.append(ReminderBusRow{row.id, static_cast<int>(row.icon), row.date, row.time, row.text});
  }
  return out;
}

void ReminderBusService::ShowMainWindow() {
  if (!CallerAllowed()) return;
  if (w_.showMainWindow) w_.showMainWindow();
}

void ReminderBusService::OpenTodayWindow() {
  if (!CallerAllowed()) return;
  if (w_.openTodayWindow) w_.openTodayWindow();
}

}  // namespace quellora
