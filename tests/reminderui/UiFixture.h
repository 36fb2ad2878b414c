/*
 * Builds a list page and an editor page in one host widget, over a newly written reminder file.
 * Alongside them are a clock that stands still, a lunar calendar, a recording dialog service, a
 * lock over in-memory digests, a settings file and two doubles for the popup and the tick pause.
 * The members are declared in the order they need: store takes the clock and calendar, and lock
 * takes digests, so none can move above what it uses. SetUp must run before any helper, since
 * every lookup searches host. The pages are Qt children of host and are deleted with it. Helpers
 * find controls by object name, and Choose goes through the editor's own Choose.
 */
#pragma once

#include "Controls.h"
#include "MemoryLockDigestFiles.h"
#include "RecordingDialogService.h"
#include "TestCalendars.h"
#include "TestEnvironment.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lock/PasswordLock.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderPopupControl.h"
#include "reminders/ReminderStore.h"
#include "reminders/TickPause.h"
#include "reminderui/ReminderEditorPage.h"
#include "reminderui/ReminderListPage.h"
#include "settings/SettingsStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace quellora::test {

// A popup that the test opens and closes by hand.
class SwitchedPopup final : public ReminderPopupControl {
 public:
  // A test sets this to make IsOpen report an open popup.
  bool open = false;
  bool IsOpen() const override { return open; }
  void ShowArrivals() override {}
};

// Runs each change at once, counting the runs.
class CountingTickPause final : public TickPause {
 public:
  int runs = 0;
  // Runs the change at once, synchronously, after counting it.
  void WithTickStopped(const std::function<void()> &change) override {
    ++runs;
    change();
  }
};

// The list page and the editor over a fresh reminder file, a recording dialog service, a
// settings file of their own and a clock that stands still on 2026-11-15 10:00:00.
class UiFixture : public ::testing::Test {
 public:
  void SetUp() override {
    const QString folder = FreshFolder(QStringLiteral("ui"));
    const QString path = folder + QStringLiteral("/tx.dat");
    QString error;
    // Writes the reminders template to tx.dat; the message in error is printed if that fails.
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(store.Open(QString(), path));
    ASSERT_TRUE(store.Load());
    settings = std::make_unique<SettingsStore>(folder + QStringLiteral("/config.ini"));
    host = std::make_unique<QWidget>();
    // The task-box test checks fixed pixel positions that hold at this size.
    host->resize(461, 301);
    editor = new ReminderEditorPage(store, calendar, clock, dialogs, *settings, lock, host.get());
    page = new ReminderListPage(rows, store, dialogs, popup, tickPause, editor, host.get());
    // Every page the editor asks for is recorded by its text, so tests can read the last one.
    QObject::connect(editor, &ReminderEditorPage::ShowPageRequested, host.get(),
                     [this](PageKey key) { shownPages << PageKeyText(key); });
    // Showing the host lets visibility and focus checks work.
    host->show();
  }

  // A reminder stored as quellora-cli would: content, moment, mode.
  int Add(const char *content, DateTime at, ReminderMode mode = ReminderMode::Once) {
    ReminderRecord r;
    r.txnr = QString::fromUtf8(content);
    // The title is derived from the content, as the editor does on save.
    r.txbt = ReminderTitleOf(r.txnr);
    r.txlx = QStringLiteral("普通提醒");
    r.ksdate = at;
    r.jsdate = at;
    r.txfs = mode;
    r.gjys = 30;
    r.cfdw = LoopUnit::Minutes;
    // EXPECT rather than ASSERT, so a failed save lets the test go on with the returned id.
    EXPECT_TRUE(store.Save(r));
    return r.id;
  }
  // r is a copy, so the caller's record does not gain the id; the id comes back only as the return
  // value.
  int AddRecord(ReminderRecord r) {
    EXPECT_TRUE(store.Save(r));
    return r.id;
  }

  QLineEdit *Box(const char *name) {
    // Looks up the control under host by its object name, given in UTF-8.
    return FindControl<QLineEdit>(host.get(), QString::fromUtf8(name));
  }
  QComboBox *List(const char *name) {
    return FindControl<QComboBox>(host.get(), QString::fromUtf8(name));
  }
  QLabel *Label(const char *name) {
    return FindControl<QLabel>(host.get(), QString::fromUtf8(name));
  }
  QAbstractButton *Button(const char *name) {
    return FindControl<QAbstractButton>(host.get(), QString::fromUtf8(name));
  }
  // Goes through the editor's Choose, so a choice runs the same checks and refusals as one made by
  // the user.
  void Choose(const char *list, int index) { editor->Choose(List(list), index); }
  // The default role suits labels; boxes are read with QPalette::Text.
  QColor TextColour(QWidget *w, QPalette::ColorRole role = QPalette::WindowText) {
    return w->palette().color(role);
  }
  // The default time 10:00:00 matches the fixture clock.
  void SetBoxes(const char *y, const char *mo, const char *d, const char *h = "10",
                const char *mi = "00", const char *s = "00") {
    Box("年框")->setText(QString::fromUtf8(y));
    Box("月框")->setText(QString::fromUtf8(mo));
    Box("日框")->setText(QString::fromUtf8(d));
    Box("时框")->setText(QString::fromUtf8(h));
    Box("分框")->setText(QString::fromUtf8(mi));
    Box("秒框")->setText(QString::fromUtf8(s));
  }
  QStringList BoxTexts() {
    QStringList texts;
    for (const char *name : {"年框", "月框", "日框", "时框", "分框", "秒框"})
      texts << Box(name)->text();
    return texts;
  }
  // The ids of the list's rows, top to bottom.
  QList<int> RowIds() {
    QList<int> ids;
    for (const ReminderRow &row : page->Model().Rows()) ids << row.id;
    return ids;
  }
  void SelectRows(std::initializer_list<int> rows) {
    QTreeView *list = page->List();
    list->clearSelection();
    for (int row : rows) {
      // Select with Rows adds each whole row to the selection and leaves the last one listed as
      // the current index.
      list->selectionModel()->setCurrentIndex(
          page->Model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  // The clock never advances, so the dates that tests derive from it are fixed.
  ManualClock clock{DateTime::FromParts(2026, 11, 15, 10, 0, 0)};
  LunarCalendar calendar;
  ReminderStore store{clock, CalendarsOf(calendar)};
  RecordingDialogService dialogs;
  MemoryLockDigestFiles digests;
  PasswordLock lock{digests};
  std::unique_ptr<SettingsStore> settings;
  ReminderListModel rows;
  SwitchedPopup popup;
  CountingTickPause tickPause;
  std::unique_ptr<QWidget> host;
  ReminderEditorPage *editor = nullptr;
  ReminderListPage *page = nullptr;
  // Filled by the ShowPageRequested connection made in SetUp.
  QStringList shownPages;
};

}  // namespace quellora::test
