#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quellora {

// The records of an old data file as exported to CSV: a header row of the old field names, then
// one row per record in file order. UTF-8 (with or without a byte-order mark) or GBK.
struct OldExport {
  QStringList fields;
  std::vector<QStringList> records;
  std::vector<int> lines;  // the line of the file each record starts on (the header is line 1)
  // The column of each field name (the first, when a name repeats), so that finding a value
  // costs no scan of a header that may be long.
  QHash<QString, qsizetype> columns;
  // The value of a field in a record ("" for a short row).
  QString Value(const QStringList &record, const QString &field) const;
};

// Reads the export; a file that cannot be read, a broken quote, or a header without one of the
// required fields gives nothing and the reason (Chinese, for the user).
std::optional<OldExport> ParseOldExport(const QByteArray &bytes, const QStringList &required,
                                        QString *problem);

// A number field of the old records, taken as an integer (a fraction is cut off); empty is 0.
std::optional<int> OldNumber(const QString &text);
// A Boolean field: 1/0, -1, true/false, 是/否; empty is false.
std::optional<bool> OldBoolean(const QString &text);
// A date-time field: "yyyy-M-d H:m:s" (or "/" between the date parts, seconds or the time
// optional); empty gives the zero moment.
struct OldMoment {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool empty = true;
};
std::optional<OldMoment> OldDateTime(const QString &text);

}  // namespace quellora
