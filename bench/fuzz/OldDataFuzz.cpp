// The conversion of an earlier version's data on any export file beside its old data file: the
// first byte picks the data set (reminders, address book, notebook), the rest is the export.
// The records go into real databases of a home under TMPDIR, emptied after every input.
#include "FuzzSupport.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "dialogs/DialogService.h"
#include "dialogs/FileDialogs.h"
#include "lunar/LunarCalendar.h"
#include "maintenance/DataSetHost.h"
#include "maintenance/OldDataConversion.h"
#include "reminders/ReminderStore.h"

#include <QFile>

namespace quellora {
namespace {

// Drops every notice and answers yes to every confirmation, so the conversion runs through each
// question without a person.
class SayYes final : public DialogService {
 public:
  void ShowNotice(const QString &, const QString &) override {}
  bool AskConfirm(const QString &, const QString &) override { return true; }
};

// Both dialogs return no path, as if the person cancelled.
class NoFiles final : public FileDialogs {
 public:
  std::optional<QString> ChooseSaveFile(const FileDialogRequest &) override { return {}; }
  std::optional<QString> ChooseOpenFile(const FileDialogRequest &) override { return {}; }
};

// The live files are the home's own database paths, LiveDigest is empty, and ReopenAround and
// ChangeReminders just run the given work at once and report success.
class Host final : public DataSetHost {
 public:
  explicit Host(const HomePaths &paths) : paths_(paths) {}
  QString HomeFolder() const override { return paths_.home; }
  QString LiveFile(DataSet set) const override { return DatabasePathOf(paths_, set); }
  QString LiveDigest(DataSet) override { return {}; }
  bool ReopenAround(DataSet, const std::function<void()> &replace) override {
    replace();
    return true;
  }
  void ChangeReminders(const std::function<void()> &change) override { change(); }

 private:
  HomePaths paths_;
};

class NoProgress final : public ConversionProgress {
 public:
  void SetConverting(bool) override {}
};

// A home with its three data sets open, as the conversion page finds it.
struct Home {
  // Relies on declaration order: scratch, clock and calendar are declared before paths, store and
  // host, so they are built first and are ready when PathsOf, the store and the host use them.
  Home() : paths(PathsOf(scratch.Fresh())), store(clock, calendar), host(paths) {
    QString error;
    fuzz::Require(EnsureHomeFolders(paths, &error), "the home is made");
    // The reminder store opens through this callback, and any data set named in the returned list
    // ends the run.
    const QStringList failed = OpenDatabasesAtStartup(
        paths, PasswordDigest(QStringLiteral("907381")),
        [&](const QString &path) { return store.Open(QString(), path) && store.Load(); }, shared);
    fuzz::Require(failed.isEmpty(), "the data sets open");
  }

  // The data file always gets the same few bytes and the export file gets the input, so the export
  // is the only thing that changes from one input to the next.
  void Convert(DataSet set, const QByteArray &exportBytes) {
    const OldDataFiles files = OldDataFilesOf(paths.home, set);
    if (QFile file(files.dataFile); file.open(QIODevice::WriteOnly)) file.write("old data");
    if (QFile file(files.exportFile); file.open(QIODevice::WriteOnly)) file.write(exportBytes);
    OldDataConversion conversion(paths.home, store, shared, calendar, clock, host, dialogs,
                                 fileDialogs);
    NoProgress progress;
    conversion.ConvertOldData(set, progress);
    // All three data sets are emptied after each conversion, so the next input starts from empty
    // tables while the home and its open databases are reused.
    fuzz::Require(store.Delete(0, DeleteScope::All), "the reminders are emptied");
    fuzz::Require(shared.addressBookConnection.Execute(QStringLiteral("delete from txlsj")),
                  "the address book is emptied");
    fuzz::Require(shared.notebookConnection.Execute(QStringLiteral("delete from jsbsj")),
                  "the notebook is emptied");
  }

  fuzz::Scratch scratch;
  ManualClock clock{DateTime::FromParts(2010, 3, 8, 9, 30, 0)};
  HomePaths paths;
  LunarCalendar calendar;
  ReminderStore store;
  SharedDatabases shared;
  Host host;
  SayYes dialogs;
  NoFiles fileDialogs;
};

}  // namespace
}  // namespace quellora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Static, so the folders are made and the databases opened only once for the whole run.
  static quellora::Home home;
  // An empty input has no first byte to pick a data set with.
  if (size == 0) return 0;
  static constexpr quellora::DataSet kSets[] = {
      quellora::DataSet::Reminders, quellora::DataSet::AddressBook, quellora::DataSet::Notebook};
  // The first byte modulo 3 picks the set, for example 0x04 gives 4 % 3 = 1, the address book; the
  // remaining size - 1 bytes are the export.
  home.Convert(kSets[data[0] % 3], quellora::fuzz::BytesOf(data + 1, size - 1));
  return 0;
}
