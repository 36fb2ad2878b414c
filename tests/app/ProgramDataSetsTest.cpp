/*
 * Tests restoring a backed-up data set while the program runs. SetUp opens ProgramData on a fresh
 * home with the password "907381". It then builds a ControllerWindow, starts its timers and wires
 * a ProgramDataSets and a BackupRestore to it, counting each ReminderTickDue in ticks. Each test
 * backs up through OneFileDialogs, changes the data afterwards and then restores. Questions are
 * answered from RecordingDialogService's queue and file paths from OneFileDialogs' answers. The
 * checks cover the store's records, the reload signal, the tick count and the timer, and whether a
 * ContactStore on the shared connection reads the restored rows.
 */
#include "Controls.h"
#include "MemoryLockDigestFiles.h"
#include "RecordingDialogService.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"
#include "app/ControllerWindow.h"
#include "app/ProgramData.h"
#include "app/ProgramDataSets.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "contacts/ContactStore.h"
#include "maintenance/BackupRestore.h"
#include "settings/SettingsStore.h"

#include <QSignalSpy>
#include <QTimer>

#include <deque>

namespace quellora {
namespace {

// Serves both save and open requests from the one answers queue in order, ignoring the request; an
// empty queue gives std::nullopt.
class OneFileDialogs final : public FileDialogs {
 public:
  std::optional<QString> ChooseSaveFile(const FileDialogRequest &) override { return Next(); }
  std::optional<QString> ChooseOpenFile(const FileDialogRequest &) override { return Next(); }
  std::deque<std::optional<QString>> answers;

 private:
  std::optional<QString> Next() {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A restore in the running program: the store and the shared connections reopen on the restored
// files, and the reminder tick stops only around the reminder file's replacement.
class ProgramDataSetsTest : public ::testing::Test {
 protected:
  // The tick counter is connected before StartTimers, so any tick emitted from then on is counted.
  void SetUp() override {
    QString error;
    ASSERT_TRUE(EnsureHomeFolders(paths, &error));
    ASSERT_TRUE(data.Open(paths, PasswordDigest(QStringLiteral("907381"))).isEmpty());
    controller = new ControllerWindow({.settings = settings,
                                       .lock = lock,
                                       .dialogs = dialogs,
                                       .pages = pages,
                                       .home = paths.home,
                                       .initialPassword = {}});
    QObject::connect(controller, &ControllerWindow::ReminderTickDue, [this] { ++ticks; });
    controller->StartTimers();
    sets = std::make_unique<ProgramDataSets>(data, paths, *controller);
    maintenance = std::make_unique<BackupRestore>(*sets, dialogs, fileDialogs, clock);
  }
  // maintenance is released before the controller it reaches through sets; the controller is a raw
  // pointer deleted here by hand.
  void TearDown() override {
    maintenance.reset();
    delete controller;
  }
  // Start and end are both 2030-01-05 08:30, and the title is derived from the content; Save must
  // succeed or the test stops.
  void AddReminder(const char *content) {
    ReminderRecord r;
    r.ksdate = r.jsdate = DateTime::FromParts(2030, 1, 5, 8, 30, 0);
    r.txnr = QString::fromUtf8(content);
    r.txbt = ReminderTitleOf(r.txnr);
    ASSERT_TRUE(data.Reminders().Save(r));
  }
  // Looks up the reminder timer among the controller's children by its object name 提醒时钟.
  QTimer *Tick() { return test::FindControl<QTimer>(controller, QStringLiteral("提醒时钟")); }

  ManualClock clock{DateTime::FromParts(2010, 3, 8, 9, 0, 0)};
  HomePaths paths = PathsOf(test::FreshFolder(QStringLiteral("home")));
  SettingsStore settings{paths.configFile};
  ProgramData data{clock};
  MemoryLockDigestFiles files{PasswordDigest(QStringLiteral("907381"))};
  PasswordLock lock{files};
  RecordingDialogService dialogs;
  test::ScriptedReminderList list;
  test::ListOnlyPages pages{list};
  OneFileDialogs fileDialogs;
  ControllerWindow *controller = nullptr;
  std::unique_ptr<ProgramDataSets> sets;
  std::unique_ptr<BackupRestore> maintenance;
  int ticks = 0;
};

// The backup holds only "例会", and "交房租" is added after it. A restore should therefore bring the
// count from 2 back to 1.
TEST_F(ProgramDataSetsTest, RestoredRemindersAreLoadedAndListedWithTheTickRunningAgain) {
  AddReminder("例会");
  const QString backup = test::FreshFolder(QStringLiteral("b")) + QStringLiteral("/r.TXBAK");
  fileDialogs.answers.push_back(backup);
  ASSERT_TRUE(maintenance->BackupDataSet(DataSet::Reminders));
  AddReminder("交房租");

  // Answering no leaves everything as it is and the tick running.
  dialogs.QueueAnswer(false);
  // A "no" to the first question stops the restore before a file is asked for, so the queued
  // answers are not consumed.
  EXPECT_EQ(maintenance->RestoreDataSet(DataSet::Reminders), RestoreOutcome::Stopped);
  EXPECT_TRUE(Tick()->isActive());
  EXPECT_EQ(data.Reminders().Records().size(), 2u);
  EXPECT_EQ(ticks, 0);

  // The spy is made after the declined restore, so it counts only the restore that goes through.
  QSignalSpy reloaded(sets.get(), &ProgramDataSets::RemindersReloaded);
  dialogs.QueueAnswer(true);
  fileDialogs.answers.push_back(backup);
  dialogs.QueueAnswer(true);
  // This restore uses two yes answers and the one queued backup path.
  EXPECT_EQ(maintenance->RestoreDataSet(DataSet::Reminders), RestoreOutcome::Restored);
  ASSERT_EQ(data.Reminders().Records().size(), 1u);
  EXPECT_EQ(data.Reminders().Records()[0].txnr, QStringLiteral("例会"));
  EXPECT_EQ(reloaded.count(), 1);
  EXPECT_EQ(ticks, 1);  // one tick at once after the change
  EXPECT_TRUE(Tick()->isActive());
  // After the restore the timer runs again at 1000 ms.
  EXPECT_EQ(Tick()->interval(), 1000);
  // The store writes to the restored file.
  AddReminder("新的");
  // 1 restored record plus this one makes 2, so saving went into the reopened file.
  EXPECT_EQ(data.Reminders().Records().size(), 2u);
}

TEST_F(ProgramDataSetsTest, TheAddressBookCursorReadsTheRestoredFile) {
  // The store is built on the connection and recordset shared through ProgramData, so it only sees
  // the restore if those are reopened in place.
  ContactStore contacts(data.Shared().addressBookConnection, data.Shared().addressBookRecordset,
                        clock);
  Contact first;
  first.xm = QStringLiteral("张三");
  ASSERT_TRUE(contacts.AddContact(first));
  const QString backup = test::FreshFolder(QStringLiteral("b")) + QStringLiteral("/c.TXLBAK");
  fileDialogs.answers.push_back(backup);
  ASSERT_TRUE(maintenance->BackupDataSet(DataSet::AddressBook));
  Contact second;
  second.xm = QStringLiteral("李四");
  ASSERT_TRUE(contacts.AddContact(second));

  dialogs.QueueAnswer(true);
  fileDialogs.answers.push_back(backup);
  dialogs.QueueAnswer(true);
  EXPECT_EQ(maintenance->RestoreDataSet(DataSet::AddressBook), RestoreOutcome::Restored);
  const std::vector<ContactRow> rows = contacts.LoadContactList().value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Cell(ContactCell::Name), QStringLiteral("张三"));
  // An address-book restore emits no reminder tick.
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace quellora
