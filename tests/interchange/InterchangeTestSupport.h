/*
 * Test helpers for the interchange tests: Fixture reads a named file from the source tree's
 * interchange fixtures folder as raw bytes.
 */
#pragma once

#include "reminders/ReminderColumns.h"
#include "reminders/ReminderRecord.h"

#include "ReminderDifferences.h"
#include "TestDates.h"

#include <QFile>
#include <QStringList>

namespace quellora::test {

inline QByteArray Fixture(const char *name) {
  QFile file(QStringLiteral(QUELLORA_SOURCE_DIR "/tests/interchange/fixtures/") +
             QLatin1String(name));
  // A file that cannot be opened gives empty bytes.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace quellora::test
