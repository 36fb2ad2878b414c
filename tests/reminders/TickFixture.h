/*
 * Test doubles and a fixture for driving the reminder tick. The recorders stand in for the
 * countdown window, the row icons and the popup, and keep what the tick asked of them so tests can
 * check it afterwards. SetUp writes a reminder file from the template into a fresh folder, then
 * opens and loads a store bound to a manual clock that starts at 2026-03-02 07:00:00. Wiring then
 * hands the store, the popup list and the recorders to the tick. Tests add records with Add and
 * read the file directly with TableInt.
 */
#pragma once

#include "RecordingPowerControl.h"
#include "RecordingShellOpener.h"
#include "RecordingSoundPlayer.h"
#include "TestCalendars.h"
#include "TestDates.h"
#include "TestEnvironment.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "lunar/LunarCalendar.h"
#include "reminders/CountdownControl.h"
#include "reminders/ReminderTick.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>

namespace quellora::test {

// The countdown window as far as the tick can see it: open or not, and its inputs.
class RecordingCountdown final : public CountdownControl {
 public:
  // One entry per Start or Restart, holding the arguments as received; the defaulted == lets a
  // test compare whole call lists.
  struct Call {
    enum class Kind { Start, Restart } kind;
    ReminderTask action;
    int seconds;
    bool forced;
    bool operator==(const Call &) const = default;
  };
  bool IsOpen() const override { return open; }
  ReminderTask Action() const override { return action; }
  // Start opens the window, while Restart below only records and swaps the action, so a Restart
  // with no Start before it leaves IsOpen false.
  void Start(ReminderTask a, int seconds, bool forced) override {
    calls.append({Call::Kind::Start, a, seconds, forced});
    open = true;
    action = a;
  }
  void Restart(ReminderTask a, int seconds, bool forced) override {
    calls.append({Call::Kind::Restart, a, seconds, forced});
    action = a;
  }
  // These fields are public so a test can preset them, for example a window already open with a
  // given action, before the tick runs.
  bool open = false;
  ReminderTask action = ReminderTask::Remind;
  QList<Call> calls;
};

class RecordingRowIcons final : public ReminderRowIcons {
 public:
  // A later call for the same id overwrites the earlier one, so icons holds only the last icon set
  // for each row.
  void SetRowIcon(int id, RowIcon icon) override { icons[id] = icon; }
  QHash<int, RowIcon> icons;
};

// Counts what the tick asked of the popup; the popup itself is not there.
class RecordingPopupControl final : public ReminderPopupControl {
 public:
  // The popup counts as open from the first ShowArrivals on; nothing here closes it again.
  bool IsOpen() const override { return arrivals > 0; }
  void ShowArrivals() override { ++arrivals; }
  int arrivals = 0;
};

// The start and end dates are both the given moment, and the content fills both txnr and txbt; the
// other fields get fixed values.
inline ReminderRecord Reminder(ReminderMode mode, const char *moment,
                               const QString &content = QStringLiteral("x")) {
  ReminderRecord r;
  r.txfs = mode;
  r.ksdate = At(moment);
  r.jsdate = r.ksdate;
  r.txnr = content;
  r.txbt = content;
  r.txlx = QStringLiteral("普通提醒");
  r.gjys = 30;
  return r;
}

// A reminder file in a fresh folder, its store on a manual clock, and the tick with recording
// services around it.
class TickFixture : public ::testing::Test {
 protected:
  // An ASSERT failing in SetUp stops the test before its body runs, and the template error text is
  // printed with the failure.
  void SetUp() override {
    path_ = FreshFolder(QStringLiteral("tick")) + QStringLiteral("/tx.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path_, QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(store_.Open(QString(), path_));
    ASSERT_TRUE(store_.Load());
  }

  // The wiring holds references to fixture members, so a tick built from it must not outlive the
  // fixture; each test supplies its own popup.
  ReminderTick::Wiring Wiring(ReminderPopupControl &popup) {
    return ReminderTick::Wiring{.store = store_,
                                .popupReminders = entries_,
                                .popup = popup,
                                .rowIcons = rowIcons_,
                                .countdown = countdown_,
                                .power = power_,
                                .sound = sound_,
                                .shell = shell_,
                                .clock = clock_};
  }

  // Returns the id left in r after Save; a failed save is reported but the test goes on.
  int Add(ReminderRecord r) {
    EXPECT_TRUE(store_.Save(r));
    return r.id;
  }
  // Opens a second connection to the file and reads column 0 of the query's current row, so tests
  // see what was written without going through the store.
  int TableInt(const QString &sql) {
    DbConnection raw;
    EXPECT_TRUE(raw.OpenAccessFile(path_));
    DbRecordset rs;
    rs.Attach(raw);
    rs.OpenSql(sql);
    const int value = rs.GetInt(0);
    rs.Close();
    return value;
  }

  QString path_;
  ManualClock clock_{At("2026-03-02 07:00:00")};
  LunarCalendar calendar_;
  // store_ is declared after clock_ and calendar_ because members are built in declaration order
  // and the store uses both of them.
  ReminderStore store_{clock_, CalendarsOf(calendar_)};
  PopupReminders entries_;
  RecordingRowIcons rowIcons_;
  RecordingCountdown countdown_;
  RecordingPowerControl power_;
  RecordingSoundPlayer sound_;
  RecordingShellOpener shell_;
};

}  // namespace quellora::test
