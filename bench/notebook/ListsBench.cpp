// Figures for the notebook and the address book at 10 000 rows each: loading the whole table into
// the page's list (the store's read alone, and with the list widget filled), and a search by
// title or name that matches about one row in ten.
#include "common/Clock.h"
#include "contacts/AddressBookPage.h"
#include "db/DatabaseFiles.h"
#include "dialogs/DialogService.h"
#include "notebook/NotebookPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace quellora {
namespace {

// The pages' messages go nowhere while they are measured.
class SilentDialogs final : public DialogService {
 public:
  // Drops every notice and answers no to every confirmation, so no page action that asks first
  // goes ahead while it is being measured.
  void ShowNotice(const QString &, const QString &) override {}
  bool AskConfirm(const QString &, const QString &) override { return false; }
};

constexpr int kRows = 10000;
// Twenty surnames and twenty-four given-name characters; the row formulas below take characters
// from them by index.
const QString kSurnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
const QString kGiven = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华");

// The members are built in declaration order: the folder first, and each connection before the
// recordset that the constructor attaches to it.
struct Files {
  QTemporaryDir folder;
  ManualClock clock{DateTime::FromParts(2026, 11, 15, 10, 0, 0)};
  DbConnection notebookConnection;
  DbRecordset notebookRecordset;
  DbConnection contactsConnection;
  DbRecordset contactsRecordset;
  SilentDialogs dialogs;

  Files() {
    const QString notes = folder.filePath(QStringLiteral("jsb.dat"));
    const QString contacts = folder.filePath(QStringLiteral("txl.dat"));
    QString error;
    // Any failure aborts, since every benchmark in this file reads these same two files.
    if (!WriteDatabaseTemplate(DataSet::Notebook, notes, QString(32, QLatin1Char('0')), &error) ||
        !WriteDatabaseTemplate(DataSet::AddressBook, contacts, QString(32, QLatin1Char('0')),
                               &error) ||
        !notebookConnection.OpenAccessFile(notes) || !contactsConnection.OpenAccessFile(contacts)) {
      std::fprintf(stderr, "cannot set up the files: %s\n", error.toUtf8().constData());
      std::abort();
    }
    notebookRecordset.Attach(notebookConnection);
    contactsRecordset.Attach(contactsConnection);

    // Each table is filled in a single transaction.
    notebookConnection.BeginTransaction();
    // 娜 is at index 2 of kGiven, so a title's three characters kGiven.mid(i % 24, 3) contain it
    // when i % 24 is 0, 1 or 2: 3 of 24, one row in eight, 1250 rows. Dates: for i = 30 the year
    // is 2000 + 210 % 27 = 2021, the month 1 + 30 % 12 = 7 and the day 1 + 30 % 28 = 3, and a day
    // limited to 28 exists in every month.
    for (int i = 0; i < kRows; ++i) {
      // Titles "记事 n …" and contents of a few hundred characters; dates spread over 27 years.
      notebookConnection.Execute(
          QStringLiteral("insert into jsbsj (bt, nr, lx, jsdate, gxdate) values (?, ?, ?, ?, ?)"),
          {QStringLiteral("记事 %1 %2").arg(i).arg(kGiven.mid(i % kGiven.size(), 3)),
           QString(200, QChar(u'文')) + QString::number(i), QStringLiteral("普通记事"),
           DateTime::FromParts(2000 + (i * 7) % 27, 1 + i % 12, 1 + i % 28).Value(),
           clock.Now().Value()});
    }
    notebookConnection.CommitTransaction();

    contactsConnection.BeginTransaction();
    for (int i = 0; i < kRows; ++i) {
      // The surname is index i % 20, the given name index (i / 20) % 24, and the number keeps each
      // name unique, for example i = 45 gives 杨娜45. 王 is surname 0, so the names for which i % 20
      // == 0 start with it: 500 of the 10 000.
      const QString name = kSurnames.mid(i % kSurnames.size(), 1) +
                           kGiven.mid((i / kSurnames.size()) % kGiven.size(), 1) +
                           QString::number(i);
      contactsConnection.Execute(
          QStringLiteral("insert into txlsj (xm, fz, dh, sj, gsdh, yx, dz, xmdm) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?)"),
          {name, QStringLiteral("分组%1").arg(i % 8), QStringLiteral("010-%1").arg(60000000 + i),
           QStringLiteral("139%1").arg(10000000 + i), QStringLiteral("020-%1").arg(i),
           QStringLiteral("user%1@example.cn").arg(i),
           QStringLiteral("北京市海淀区某路%1号").arg(i), QString()});
    }
    contactsConnection.CommitTransaction();
  }
};

// Built on first use, after main has made the QApplication, and shared by every benchmark, so the
// rows are inserted only once per run.
Files &Data() {
  static Files files;
  return files;
}

// The store's read alone, with no widget, as the baseline for the page figures below.
void BM_LoadNoteListStore(benchmark::State &state) {
  Files &f = Data();
  NotebookStore store(f.notebookConnection, f.notebookRecordset, f.clock);
  for (auto _ : state) {
    auto rows = store.LoadNoteList();
    if (!rows) {
      state.SkipWithError("the notebook cannot be read");
      return;
    }
    // Passing the data pointer keeps the loaded rows from being treated as unused.
    benchmark::DoNotOptimize(rows->data());
    state.counters["rows"] = static_cast<double>(rows->size());
  }
}
BENCHMARK(BM_LoadNoteListStore)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadNoteListIntoPage(benchmark::State &state) {
  Files &f = Data();
  NotebookStore store(f.notebookConnection, f.notebookRecordset, f.clock);
  QWidget host;
  // The host is the parent, so the page is deleted along with it when the benchmark returns.
  auto *page = new NotebookPage(store, f.dialogs, f.clock, &host);
  // The host is shown so that processEvents has a visible list to lay out and paint.
  host.show();
  for (auto _ : state) {
    page->LoadNoteList();
    QApplication::processEvents();  // the list lays out and paints its rows
    state.counters["rows"] = page->List()->topLevelItemCount();
  }
}
BENCHMARK(BM_LoadNoteListIntoPage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchNotesIntoPage(benchmark::State &state) {
  Files &f = Data();
  NotebookStore store(f.notebookConnection, f.notebookRecordset, f.clock);
  QWidget host;
  auto *page = new NotebookPage(store, f.dialogs, f.clock, &host);
  host.show();
  // The search text is set once, found by the box's object name, so every pass repeats the same
  // search.
  host.findChild<QLineEdit *>(QStringLiteral("记事本查询框"))->setText(QStringLiteral("娜"));
  for (auto _ : state) {
    page->SearchNotes();
    QApplication::processEvents();
    state.counters["rows"] = page->List()->topLevelItemCount();
  }
}
BENCHMARK(BM_SearchNotesIntoPage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadContactListStore(benchmark::State &state) {
  Files &f = Data();
  ContactStore store(f.contactsConnection, f.contactsRecordset, f.clock);
  for (auto _ : state) {
    auto rows = store.LoadContactList();
    if (!rows) {
      state.SkipWithError("the address book cannot be read");
      return;
    }
    benchmark::DoNotOptimize(rows->data());
    state.counters["rows"] = static_cast<double>(rows->size());
  }
}
BENCHMARK(BM_LoadContactListStore)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadContactListIntoPage(benchmark::State &state) {
  Files &f = Data();
  ContactStore store(f.contactsConnection, f.contactsRecordset, f.clock);
  QWidget host;
  auto *page = new AddressBookPage(store, f.dialogs, f.clock, &host);
  host.show();
  for (auto _ : state) {
    page->LoadContactList();
    QApplication::processEvents();
    state.counters["rows"] = page->List()->topLevelItemCount();
  }
}
BENCHMARK(BM_LoadContactListIntoPage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchContactsIntoPage(benchmark::State &state) {
  Files &f = Data();
  ContactStore store(f.contactsConnection, f.contactsRecordset, f.clock);
  QWidget host;
  auto *page = new AddressBookPage(store, f.dialogs, f.clock, &host);
  host.show();
  // This matches the 500 names that begin with 王, one in twenty.
  host.findChild<QLineEdit *>(QStringLiteral("通讯录查询框"))->setText(QStringLiteral("王"));
  for (auto _ : state) {
    page->SearchContacts();
    QApplication::processEvents();
    state.counters["rows"] = page->List()->topLevelItemCount();
  }
}
BENCHMARK(BM_SearchContactsIntoPage)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quellora

int main(int argc, char **argv) {
  // When no platform is chosen, the widgets run offscreen; this must be set before the
  // QApplication is built, because the platform is picked when it is constructed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The QApplication must exist before any benchmark builds pages or fills Data().
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
