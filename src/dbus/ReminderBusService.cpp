/*
 * Exposes the running program's reminder store and its windows as scriptable slots on a D-Bus
 * session connection. Register exports the object and then claims the service name, undoing the
 * export if the name is taken; the destructor releases both only after a fully successful
 * Register. Every slot first checks the caller's uid with CallerAllowed. The adding and deleting
 * slots hand bus maps or text to the reminder change functions with the wired store and calendar,
 * and Accepted turns any refusal into a named bus error. A successful add or delete emits
 * RemindersChanged, and Sync answers bus callers later with a delayed reply.
 */
#include "dbus/ReminderBusService.h"

#include "common/Clock.h"
#include "dbus/BusNames.h"
#include "reminders/ReminderChanges.h"
#include "reminders/ReminderStore.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <unistd.h>

#include <vector>

namespace quellora {

ReminderBusService::ReminderBusService(ReminderBusWiring wiring, QObject *parent)
    : QObject(parent), wiring_(std::move(wiring)), bus_(QString()) {
  // Runs before Register can export the slots whose signatures use the bus record types.
  RegisterReminderBusTypes();
}

ReminderBusService::~ReminderBusService() {
  // registered_ is set only at the very end of Register, so a failed or never-made registration
  // leaves nothing to undo here.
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
    // The exported object is withdrawn again, so a refused name leaves nothing registered.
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
  // Direct in-process calls have no bus message and skip the uid check.
  if (!calledFromDBus()) return true;
  // message().service() is the caller's unique bus name, and the bus daemon reports the uid that
  // owns that connection.
  const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
  // A reply the bus could not give counts as a refusal, just like a different uid.
  if (uid.isValid() && uid.value() == ::getuid()) return true;
  Refuse(bus::kErrorAccessDenied, QStringLiteral("only the user running the program may call it"));
  return false;
}

void ReminderBusService::Refuse(const char *error, const QString &message) {
  // Outside a bus call there is no message to answer, so a refusal is silent and only the empty or
  // zero return value shows it.
  if (calledFromDBus()) sendErrorReply(QLatin1String(error), message);
}

bool ReminderBusService::Accepted(const ReminderChangeResult &result) {
  switch (result.failure) {
    case ReminderChangeFailure::None:
      return true;
    case ReminderChangeFailure::Invalid:
      Refuse(bus::kErrorInvalid, result.message);
      return false;
    case ReminderChangeFailure::NotFound:
      Refuse(bus::kErrorNotFound, result.message);
      return false;
    case ReminderChangeFailure::Failed:
      break;
  }
  // Failed breaks out to reach this generic error, which also covers any value the switch does not
  // list.
  Refuse(bus::kErrorFailed, result.message);
  return false;
}

QString ReminderBusService::Home() {
  if (!CallerAllowed()) return {};
  return wiring_.home;
}

int ReminderBusService::AddReminder(const QVariantMap &record) {
  const QList<int> ids = AddReminders({record});
  // AddReminders returns an empty list on any refusal, so 0 means the record was not stored; one
  // record yields exactly one id.
  return ids.isEmpty() ? 0 : ids.first();
}

QList<int> ReminderBusService::AddReminders(const QList<QVariantMap> &records) {
  if (!CallerAllowed()) return {};
  std::vector<ReminderRecord> parsed;
  // All records are parsed before anything is stored, so one bad record refuses the whole list;
  // the message is prefixed with the record's position among the total.
  parsed.reserve(static_cast<std::size_t>(records.size()));
  for (qsizetype i = 0; i < records.size(); ++i) {
    QString problem;
    std::optional<ReminderRecord> record = ReminderFromBusMap(records[i], &problem);
    if (!record) {
      Refuse(bus::kErrorInvalid,
             RecordPrefix(static_cast<std::size_t>(i), static_cast<std::size_t>(records.size())) +
                 problem);
      return {};
    }
    parsed.push_back(std::move(*record));
  }
  // The ids are read from `parsed` after this call, so the caller receives whatever ids the call
  // leaves in those records.
  if (!Accepted(AddCheckedReminders(wiring_.store, wiring_.calendar, parsed))) return {};
  QList<int> ids;
  for (const ReminderRecord &record : parsed) ids << record.id;
  // An empty input list stores nothing, emits nothing and returns an empty list.
  if (!ids.isEmpty()) emit RemindersChanged();
  return ids;
}

int ReminderBusService::AddReminderFromText(const QString &text) {
  if (!CallerAllowed()) return 0;
  // A line, not a file: anything longer is no sentence a user typed.
  constexpr qsizetype kLongestLine = 4096;
  if (text.size() > kLongestLine) {
    Refuse(bus::kErrorInvalid,
           QStringLiteral("the text is longer than %1 characters").arg(kLongestLine));
    return 0;
  }
  // The clock's moment becomes a DateTime through its total seconds; relative words such as 明天 are
  // read against it.
  const DateTime now = DateTime::FromTotalSeconds(wiring_.clock.Now().TotalSeconds());
  int id = 0;
  // id stays 0 unless the line was understood and stored.
  if (!Accepted(AddReminderFromLine(wiring_.store, wiring_.calendar, text, now, &id))) return 0;
  emit RemindersChanged();
  return id;
}

void ReminderBusService::DeleteReminder(int id) {
  if (!CallerAllowed()) return;
  if (Accepted(DeleteReminderById(wiring_.store, id))) emit RemindersChanged();
}

ReminderBusRows ReminderBusService::ListReminders() {
  if (!CallerAllowed()) return {};
  ReminderRows rows;
  wiring_.store.FillList(rows);
  ReminderBusRows out;
  out.reserve(static_cast<qsizetype>(rows.size()));
  for (const ReminderRow &row : rows) {
    // The icon enum travels over the bus as a plain int.
    out.append(ReminderBusRow{row.id, static_cast<int>(row.icon), row.DateText(), row.TimeText(),
                              row.Text()});
  }
  return out;
}

void ReminderBusService::ShowMainWindow() {
  if (!CallerAllowed()) return;
  // An unset window action makes this call a no-op.
  if (wiring_.showMainWindow) wiring_.showMainWindow();
}

void ReminderBusService::OpenTodayWindow() {
  if (!CallerAllowed()) return;
  if (wiring_.openTodayWindow) wiring_.openTodayWindow();
}

bool ReminderBusService::Sync(QString &report) {
  if (!CallerAllowed()) return false;
  if (!wiring_.sync) {
    report = QStringLiteral("这个程序不能同步。");
    return false;
  }
  // For a direct call the result is whatever the callback has set in `completed` and `report` by
  // the time sync returns.
  if (!calledFromDBus()) {
    bool completed = false;
    wiring_.sync([&](bool ok, const QString &text) {
      completed = ok;
      report = text;
    });
    return completed;
  }
  // The answer goes out when the sync has ended; the connection outlives the call here, as the
  // service is unregistered before it goes.
  setDelayedReply(true);
  // The connection and message are captured by value so the reply can be built after this slot has
  // returned.
  wiring_.sync([bus = connection(), call = message()](bool completed, const QString &text) {
    bus.send(call.createReply({completed, text}));
  });
  return false;
}

}  // namespace quellora
