/*
 * Converts reminder records to and from the a{sv} maps sent over D-Bus, using the reminder column
 * table for the key list and each column's kind for the value type. Writing walks every column
 * marked for saving; reading starts from a new reminder's defaults, checks each key and value in
 * turn, and stops at the first bad one with a reason in problem. The list row type is marshalled
 * as a struct, and RegisterReminderBusTypes must run before any of these types is sent or
 * received.
 */
#include "dbus/ReminderBusRecord.h"

#include "common/DateTime.h"
#include "reminders/ReminderColumns.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

#include <QDBusMetaType>

#include <limits>

namespace quellora {
namespace {

// Any integer type a caller may send (gdbus and busctl pick i, u, x or t by taste), and a
// boolean for a flag.
std::optional<int> IntegerOf(const QVariant &value, ColumnKind kind) {
  // A double, a string or any other type falls to the default and is refused.
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      // A boolean is taken only for a flag; sent for a count or code it is refused.
      if (kind != ColumnKind::Flag) return std::nullopt;
      return value.toBool() ? 1 : 0;
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      break;
    // Checked on the unsigned value, since toLongLong of a value above the qint64 range would wrap
    // to a negative number; e.g. t 4294967296 is refused.
    case QMetaType::ULongLong:
      if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int>::max()) ||
          (kind == ColumnKind::Flag && value.toULongLong() > 1)) {
        return std::nullopt;
      }
      return static_cast<int>(value.toULongLong());
    default:
      return std::nullopt;
  }
  // The signed and smaller types all fit in qint64, so one range check covers them; e.g. x
  // -5000000000 is refused.
  const qint64 n = value.toLongLong();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  // A flag is yes or no: any other number is a mistake of the caller, not a yes.
  if (kind == ColumnKind::Flag && n != 0 && n != 1) return std::nullopt;
  return static_cast<int>(n);
}

// The default covers every kind read as an integer.
QString Expected(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text:
      return QStringLiteral("a string");
    case ColumnKind::Moment:
      return QStringLiteral("a string \"yyyy-MM-dd HH:mm:ss\" naming a real day and time");
    case ColumnKind::Flag:
      return QStringLiteral("0, 1 or a boolean");
    default:
      return QStringLiteral("an integer");
  }
}

}  // namespace

QVariantMap ReminderToBusMap(const ReminderRecord &record) {
  QVariantMap map;
  for (const ReminderColumn &column : ReminderColumns()) {
    // Columns without kUseSave never appear in the map, the same set ReminderFromBusMap accepts.
    if ((column.uses & kUseSave) == 0) continue;
    map.insert(QString::fromLatin1(column.name), ReminderColumnValue(record, column));
  }
  return map;
}

std::optional<ReminderRecord> ReminderFromBusMap(const QVariantMap &map, QString *problem) {
  // Keys the caller leaves out keep these defaults.
  ReminderRecord r = NewReminderDefaults();
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    const QByteArray key = it.key().toLatin1();
    const ReminderColumn *column = FindReminderColumn(key.constData());
    // The key must already be lowercase, so "KSDATE" is refused whatever FindReminderColumn
    // returns for it.
    if (column == nullptr || (column->uses & kUseSave) == 0 || it.key() != it.key().toLower()) {
      *problem = QStringLiteral("%1 is not a column a reminder can be given").arg(it.key());
      return std::nullopt;
    }
    // A value wrapped once more (a variant in a variant) is taken as the inner value.
    QVariant value = it.value();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
      value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    // Texts and moments must arrive as strings; a moment that SetReminderColumnFromText cannot
    // read fails here too.
    if (column->kind == ColumnKind::Text || column->kind == ColumnKind::Moment) {
      ok = value.metaType().id() == QMetaType::QString &&
           SetReminderColumnFromText(r, *column, value.toString());
    } else if (const auto n = IntegerOf(value, column->kind)) {
      SetReminderColumnInt(r, *column, *n);
      ok = true;
    }
    if (!ok) {
      *problem = QStringLiteral("invalid %1: expected %2").arg(it.key(), Expected(column->kind));
      return std::nullopt;
    }
  }
  // Checked after the loop, so a bad key or value is reported before a missing ksdate.
  if (!map.contains(QStringLiteral("ksdate"))) {
    *problem = QStringLiteral("ksdate is required: the moment the reminder starts");
    return std::nullopt;
  }
  // These defaults come last because they read ksdate and txnr as the loop left them.
  if (!map.contains(QStringLiteral("jsdate"))) r.jsdate = r.ksdate;
  if (!map.contains(QStringLiteral("txbt"))) r.txbt = ReminderTitleOf(r.txnr);
  return r;
}

QDBusArgument &operator<<(QDBusArgument &argument, const ReminderBusRow &row) {
  argument.beginStructure();
  // The order of fields here fixes the struct's signature (iisss), and operator>> must read them
  // in the same order.
  argument << row.id << row.icon << row.date << row.time << row.text;
  argument.endStructure();
  return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ReminderBusRow &row) {
  argument.beginStructure();
  argument >> row.id >> row.icon >> row.date >> row.time >> row.text;
  argument.endStructure();
  return argument;
}

// The QList<QVariantMap> registration covers lists of maps sent as aa{sv}.
void RegisterReminderBusTypes() {
  qDBusRegisterMetaType<ReminderBusRow>();
  qDBusRegisterMetaType<ReminderBusRows>();
  qDBusRegisterMetaType<QList<QVariantMap>>();
}

}  // namespace quellora
