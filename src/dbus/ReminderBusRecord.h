#pragma once

#include "reminders/ReminderRecord.h"

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quellora {

// A reminder as it crosses the bus: a{sv} keyed by the column names of the reminder table, with
// the columns a save writes. Codes and numbers travel as integers, texts as strings and moments
// as "yyyy-MM-dd HH:mm:ss" in local time.
QVariantMap ReminderToBusMap(const ReminderRecord &record);

// The record a map describes, over the defaults of a new reminder: an ordinary reminder with a
// shutdown delay of 30 seconds and minutes as its loop unit, ending when it starts, titled by its
// content, with no working-day rule, no lateness limit, no wake and shown in the popup. ksdate is
// required; a caller that predates a column (jjgz, cqqx, hxdn, tzfs) leaves it out and the
// record keeps its default. A key that is no writable column, a value of the wrong type or an
// unreadable moment gives nothing and the reason; the values themselves are left to
// CheckReminder.
std::optional<ReminderRecord> ReminderFromBusMap(const QVariantMap &map, QString *problem);

// One row of the reminder list: id, icon, date, time and text cells.
struct ReminderBusRow {
  int id = 0;
  int icon = 0;
  QString date;
  QString time;
  QString text;
};
using ReminderBusRows = QList<ReminderBusRow>;

QDBusArgument &operator<<(QDBusArgument &argument, const ReminderBusRow &row);
const QDBusArgument &operator>>(const QDBusArgument &argument, ReminderBusRow &row);

// Makes the bus types known to Qt DBus; both ends call it before their first call.
void RegisterReminderBusTypes();

}  // namespace quellora

Q_DECLARE_METATYPE(quellora::ReminderBusRow)
