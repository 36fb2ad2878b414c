/*
 * Builds every page of a main window and wires their signals to the services held in Program. The
 * reminder editor comes first because the list page, the calendar's add on a day and the prepared
 * edit all hold it. Pages act back mostly through the window's commands, so an add from the
 * calendar or the quick-add box meets the same lock checks as the add button. Every page is
 * parented to the window or to the settings page, and the list page is answered for the window's
 * reminder commands.
 */
#include "app/ProgramPages.h"

#include "app/MainWindow.h"
#include "app/Program.h"
#include "calendar/CalendarPage.h"
#include "contacts/AddressBookPage.h"
#include "maintenance/BackupRestorePanel.h"
#include "maintenance/ConversionPage.h"
#include "notebook/NotebookPage.h"
#include "reminderui/ReminderEditorPage.h"
#include "reminderui/ReminderListPage.h"
#include "settingsui/SettingsPage.h"
#include "shutdown/AutoShutdownRows.h"
#include "skin/SkinPage.h"

#include <QPointer>

namespace quellora {
ReminderListAccess &InstallPages(Program &program, MainWindow &window) {
  Program &p = program;
  auto *editor = new ReminderEditorPage(p.data_.Reminders(), p.data_.Calendar(), p.clock_,
                                        p.dialogs_, p.settings_, p.lock_, &window);
  auto *listPage = new ReminderListPage(p.reminderRows_, p.data_.Reminders(), p.dialogs_, p.popup_,
                                        p, editor, &window);
  window.InstallPage(listPage);
  window.InstallPage(editor);
  // The why pointer passes straight through to the wake alarm, which fills it when waking is not
  // available.
  editor->SetWakeCheck([&p](QString *why) { return p.wakeAlarm_.Available(why); });
  QObject::connect(editor, &ReminderEditorPage::ShowPageRequested, &window, &MainWindow::ShowPage);
  QObject::connect(listPage, &ReminderListPage::ModifyRequested, &window,
                   [&window] { window.Commands().Modify(); });
  QObject::connect(listPage, &ReminderListPage::ContentRequested, listPage,
                   [&p](int id) { p.viewers_.OpenContentReader(id); });
  QObject::connect(
      editor, &ReminderEditorPage::ContentEditRequested, editor, [&p, editor](const QString &text) {
        // The QPointer lets the content editor answer after the editor page is gone; the edited
        // text is then dropped.
        p.viewers_.OpenContentEditor(text, [target = QPointer(editor)](const QString &t) {
          if (target != nullptr) target->TakeEditedContent(t);
        });
      });
  QObject::connect(listPage, &ReminderListPage::TodayLabelPressed, &p.todayWindow_,
                   &TodayWindowHost::Toggle);
  QObject::connect(listPage, &ReminderListPage::RemindersChanged, &p.todayWindow_,
                   &TodayWindowHost::Refresh);
  // Each change to the reminders refreshes the today window and asks the wake planner to plan
  // again; this connection's context is the today window.
  QObject::connect(listPage, &ReminderListPage::RemindersChanged, &p.todayWindow_,
                   [&p] { p.wakePlanner_.PlanSoon(); });
  // The quick-add box adds under the add command's password rule; its double-click goes the way
  // of the add command to the editor, which then shows the line's record.
  listPage->SetAddGate([&p](QString *why) {
    // Only the add command's rule and the current flags decide; a new line has no per-reminder
    // protection to weigh.
    if (!p.lock_.NeedsLogin(LockCommand::Add, p.controller_.PasswordFlags())) return true;
    *why = QStringLiteral("添加提醒需要密码：请先点“添加”输入密码！");
    return false;
  });
  QObject::connect(listPage, &ReminderListPage::PreparedEditRequested, editor,
                   [&window, editor](const ReminderRecord &record) {
                     // The full add command runs first, including its login check; the record is
                     // shown only if the Add page actually came up, so a pending login leaves the
                     // editor as the command left it.
                     window.Commands().Add();
                     if (window.IsPageShown(PageKey::Add)) editor->ShowPreparedRecord(record);
                   });
  QObject::connect(listPage, &ReminderListPage::RemindersChanged, &p.sync_,
                   &ProgramSync::LocalChange);
  // A restore or conversion that reloads the reminders refills the list through this signal.
  QObject::connect(&p.dataSets_, &ProgramDataSets::RemindersReloaded, listPage,
                   &ReminderListPage::FillList);
  // Filled once now so the list is not empty before the first reload.
  listPage->FillList();
  // The calendar's add on a day goes through the window's add command to the editor.
  auto *calendarPage = new CalendarPage(
      p.calendarPainter_,
      CalendarPage::Services{p.data_.Calendar(), p.data_.Reminders(), p.clock_, p.todayWindow_,
                             [&window, editor](int year, int month, int day) {
                               // Unlike the prepared edit, the reset and the date go in without
                               // checking which page the add command showed.
                               window.Commands().Add();
                               editor->ResetReminderEditor(true);
                               editor->PresetDate(DateTime::FromParts(year, month, day, 0, 0, 0));
                             }},
      &window);
  window.InstallPage(calendarPage);
  // The calendar is opened afresh each time it is shown; the lambda copies the page pointer, which
  // lives as long as the window.
  QObject::connect(&window, &MainWindow::PageShown, calendarPage, [=](PageKey key) {
    if (key == PageKey::Calendar) calendarPage->Open();
  });
  QObject::connect(&window, &MainWindow::ClockButtonClicked, &p.desktopClock_,
                   &DesktopClockHost::Toggle);
  auto *notebookPage = new NotebookPage(p.notebookStore_, p.dialogs_, p.clock_, &window);
  auto *addressBookPage = new AddressBookPage(p.contactStore_, p.dialogs_, p.clock_, &window);
  // The casts give the initializer list one element type, so the two lists and their two editors
  // are installed as plain pages.
  for (PageFrameWidget *page : {static_cast<PageFrameWidget *>(notebookPage),
                                static_cast<PageFrameWidget *>(notebookPage->Editor()),
                                static_cast<PageFrameWidget *>(addressBookPage),
                                static_cast<PageFrameWidget *>(addressBookPage->Editor())}) {
    window.InstallPage(page);
  }
  QObject::connect(notebookPage, &NotebookPage::CaptionChanged, &window, &MainWindow::SetCaption);
  QObject::connect(addressBookPage, &AddressBookPage::CaptionChanged, &window,
                   &MainWindow::SetCaption);
  // One connection serves both pages, chosen by the page key, and it lasts only as long as the
  // notebook page.
  QObject::connect(&window, &MainWindow::PageShown, notebookPage, [=](PageKey key) {
    if (key == PageKey::Notebook) notebookPage->Open();
    if (key == PageKey::AddressBook) addressBookPage->Open();
  });
  window.InstallPage(new SkinPage(
      SkinPage::Wiring{.settings = p.settings_,
                       .store = p.skins_.Store(),
                       .painter = p.skins_.Painter(),
                       .skinDir = p.paths_.skinDir,
                       .reskinAll = [&p] { p.skins_.ReskinAll(); },
                       .showList = [&window] { window.ShowPage(PageKey::List); },
                       .notice = [&p](const QString &message) { p.dialogs_.ShowNotice(message); }},
      &window));

  auto *conversionPage = new ConversionPage(p.conversion_, p.dialogs_, &window);
  window.InstallPage(conversionPage);
  QObject::connect(conversionPage, &ConversionPage::ListPageRequested, &window,
                   [&window] { window.ShowPage(PageKey::List); });
  // The row of backup buttons lies at the foot of the settings page.
  auto *settingsPage = new SettingsPage(
      SettingsPage::Wiring{p.flags_, p.autostart_, p.icon_, p.skins_.Painter()}, &window);
  window.InstallPage(settingsPage);
  settingsPage->AddHolidayImport({p.holidayImport_, p.fileDialogs_, p.dialogs_});
  settingsPage->AddSync({p.settings_, p.secrets_, p.dialogs_, p.sync_});
  auto *backupRow = new BackupRestorePanel(p.backupRestore_, settingsPage);
  settingsPage->PlaceBackupRow(backupRow);
  // Any page change drops a restore that was chosen but not yet carried out.
  QObject::connect(&window, &MainWindow::PageShown, backupRow,
                   [backupRow] { backupRow->ForgetPendingRestore(); });
  settingsPage->PlaceShutdownRows(
      new AutoShutdownRows(p.automaticShutdown_, p.uptime_, p.dialogs_, settingsPage));
  QObject::connect(settingsPage, &SettingsPage::TodayOnTopChanged, &p.todayWindow_,
                   &TodayWindowHost::SetOnTop);
  // Minimising hides the window only when TrayIcon reports a notification area.
  window.SetMinimiseHides([] { return TrayIcon::AreaAvailable(); });
  return *listPage;
}

}  // namespace quellora
