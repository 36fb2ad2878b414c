// Figures for the reminder list page: filling it from the store and showing it, with 10 000 and
// 100 000 reminders; scrolling to the end; pausing one row of a long list.
#include "TestCalendars.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "dialogs/DialogService.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderPopupControl.h"
#include "reminders/ReminderStore.h"
#include "reminders/TickPause.h"
#include "reminderui/ReminderListPage.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace quellora {
namespace {

// The clock's moment: row i starts (i × 7919) mod 800 − 400 days from it, so between 400 days
// before and 399 after, at (i × 104729) mod 86400 seconds into that day. For i = 1 that is 319
// days on at 18329 s, which is 05:05:29.
const DateTime kStart = DateTime::FromParts(2026, 3, 2, 0, 0, 0);

// Notices are dropped and every confirmation is answered no, so anything the page asks before
// acting is declined.
class SilentDialogs final : public DialogService {
 public:
  void ShowNotice(const QString &, const QString &) override {}
  bool AskConfirm(const QString &, const QString &) override { return false; }
};

// A reminder file of `count` reminders of every mode, a tenth of them lunar, some protected or
// paused, opened and loaded by a store, and a list page on it shown on the offscreen screen.
// No popup is ever open and changes run at once.
class NoPopupNoTick final : public ReminderPopupControl, public TickPause {
 public:
  bool IsOpen() const override { return false; }
  void ShowArrivals() override {}
  // The change runs at once on the caller's stack, with no tick to stop.
  void WithTickStopped(const std::function<void()> &change) override { change(); }
};

class ListOfReminders {
 public:
  explicit ListOfReminders(int count) {
    path_ = dir_.path() + QStringLiteral("/tx.dat");
    QString error;
    if (!WriteDatabaseTemplate(DataSet::Reminders, path_, QString(), &error)) {
      qFatal("cannot write the reminder file: %s", qPrintable(error));
    }
    DbConnection db;
    db.OpenAccessFile(path_);
    db.BeginTransaction();
    for (int i = 0; i < count; ++i) {
      const DateTime at =
          kStart.AddDays((qint64{i} * 7919) % 800 - 400).AddSeconds((qint64{i} * 104729) % 86400);
      // Row modes cycle 0 to 5. Every tenth row, from i = 3, is lunar: it gets a lunar date in
      // nlsj and is saved with mode 4 in place of its own. Mode 5 rows get cfsj 30, cfdw 1 and
      // cftx 1.
      const int mode = i % 6;
      const int lunar = i % 10 == 3 ? 1 : 0;
      // Every 17th row sets txrw, every 13th txzt and every 50th txjm to 1; every row gets gjys
      // 30.
      db.Execute(
          QStringLiteral("insert into txsj (ksdate,jsdate,nlsj,txfs,txrw,txzt,txlx,txbt,"
                         "txnr,nltx,cfsj,cfdw,xhcs,bytx,txdate,cftx,gqtx,txjm,gjys) "
                         "values (?,?,?,?,?,?,'普通提醒',?,?,?,?,?,0,0,?,?,0,?,30)"),
          {QVariant::fromValue(at), QVariant::fromValue(at),
           lunar ? QStringLiteral("2025-%1-%2-0").arg(i % 12 + 1).arg(i % 28 + 1) : QString(),
           lunar ? 4 : mode, i % 17 == 0 ? 1 : 0, i % 13 == 0 ? 1 : 0,
           QStringLiteral("提醒内容 %1").arg(i), QStringLiteral("提醒内容 %1").arg(i), lunar,
           mode == 5 ? 30 : 0, mode == 5 ? 1 : 0, QVariant::fromValue(at), mode == 5 ? 1 : 0,
           i % 50 == 0 ? 1 : 0});
    }
    // All rows go in one transaction, committed before the store opens the file, so its load sees
    // every row.
    db.CommitTransaction();
    store_.Open(QString(), path_);
    store_.Load();
    host_ = std::make_unique<QWidget>();
    host_->resize(461, 300);
    // The page has host_ as its Qt parent and is deleted with it. Since host_ is declared after
    // the model, store, dialogs and quiet_, it is destroyed before the objects the page uses.
    page_ = new ReminderListPage(rows_, store_, dialogs_, quiet_, quiet_, nullptr, host_.get());
    host_->show();
  }

  ReminderListPage &Page() { return *page_; }

  // What the user waits for: the view laid out and its visible rows painted.
  void Show() {
    // Pending layout and show events are handled first, then the visible rows are painted
    // synchronously.
    QApplication::processEvents();
    page_->List()->viewport()->repaint();
  }

 private:
  QTemporaryDir dir_;
  QString path_;
  ManualClock clock_{kStart};
  LunarCalendar calendar_;
  ReminderStore store_{clock_, CalendarsOf(calendar_)};
  SilentDialogs dialogs_;
  ReminderListModel rows_;
  NoPopupNoTick quiet_;
  std::unique_ptr<QWidget> host_;
  ReminderListPage *page_ = nullptr;
};

// Each iteration refills the same page from the already loaded store and paints it. The row count
// is read after the last fill.
void BM_FillList(benchmark::State &state) {
  ListOfReminders list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    list.Page().FillList();
    list.Show();
  }
  state.counters["rows"] = list.Page().Model().rowCount();
}
BENCHMARK(BM_FillList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScrollToEnd(benchmark::State &state) {
  ListOfReminders list(static_cast<int>(state.range(0)));
  list.Page().FillList();
  list.Show();
  bool end = false;
  for (auto _ : state) {
    // Odd iterations jump to the bottom and even ones back to the top, so every iteration crosses
    // the whole list.
    end = !end;
    if (end) {
      list.Page().List()->scrollToBottom();
    } else {
      list.Page().List()->scrollToTop();
    }
    list.Show();
  }
}
BENCHMARK(BM_ScrollToEnd)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PauseOneRow(benchmark::State &state) {
  ListOfReminders list(static_cast<int>(state.range(0)));
  list.Page().FillList();
  list.Show();
  QTreeView *view = list.Page().List();
  // The middle row is made current once. Iterations then alternate pause and resume on it, so
  // every second one restores its state.
  const QModelIndex middle = list.Page().Model().index(list.Page().Model().rowCount() / 2, 0);
  view->selectionModel()->setCurrentIndex(
      middle, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  bool pause = false;
  for (auto _ : state) {
    pause = !pause;
    list.Page().SetSelectedPaused(pause ? PauseAction::Pause : PauseAction::Resume);
    list.Show();
  }
}
BENCHMARK(BM_PauseOneRow)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quellora

int main(int argc, char **argv) {
  // This has to be set before QApplication is built, because the platform plugin is chosen when it
  // is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
