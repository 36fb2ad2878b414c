/*
 * Provides scripted test doubles for the maintenance code: file dialogs that replay queued
 * answers, and a DataSetHost backed by real database files in a fresh home folder.
 * ScriptedFileDialogs records every request and then hands out the next queued answer, so tests
 * queue answers in the order the code under test will ask for them. FileDataSets creates the home
 * folders, writes a template database for each of the three data sets with the given digest, and
 * keeps each one open. Its ReopenAround closes a connection, runs a replacement, and reopens the
 * file unless a refusal is pending. The tickStops and reminderReloads counters let tests check how
 * often the reminder data set was interrupted.
 */
#pragma once

#include "RecordingDialogService.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "db/LockDigest.h"
#include "dialogs/FileDialogs.h"
#include "maintenance/DataSetHost.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>

// Lets failed expectations show texts instead of bytes.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

namespace quellora::test {

// File dialogs answered from a script; every request is kept.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  std::optional<QString> ChooseSaveFile(const FileDialogRequest &request) override {
    return Answer(request);
  }
  std::optional<QString> ChooseOpenFile(const FileDialogRequest &request) override {
    return Answer(request);
  }
  void Queue(std::optional<QString> answer) { answers.push_back(std::move(answer)); }

  // Answers are consumed first in, first out; a queued std::nullopt counts as an answer like any
  // other.
  std::deque<std::optional<QString>> answers;
  // Holds every request, including those made after the answers ran out.
  std::vector<FileDialogRequest> requests;

 private:
  // The request is recorded before the queue is checked, so a call with no queued answer still
  // shows up in requests and yields std::nullopt.
  std::optional<QString> Answer(const FileDialogRequest &request) {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The three data sets of a fresh home, each kept open on its connection as the program keeps
// them; counts how often the reminder tick was stopped, and can refuse to open a file again.
class FileDataSets final : public DataSetHost {
 public:
  // EXPECT is used rather than ASSERT, so a failed step is reported and construction goes on, and
  // later steps may run against a missing file.
  explicit FileDataSets(const QString &digest)
      : paths(PathsOf(FreshFolder(QStringLiteral("home")))) {
    QString error;
    EXPECT_TRUE(EnsureHomeFolders(paths, &error)) << error.toStdString();
    // The sets are written and opened in kSets order: Reminders, AddressBook, then Notebook.
    for (const DataSet set : kSets) {
      EXPECT_TRUE(WriteDatabaseTemplate(set, LiveFile(set), digest, &error)) << error.toStdString();
      EXPECT_TRUE(Open(set)) << Connection(set).LastErrorText().toStdString();
    }
  }

  QString HomeFolder() const override { return paths.home; }
  QString LiveFile(DataSet set) const override { return DatabasePathOf(paths, set); }
  QString LiveDigest(DataSet set) override {
    // A closed connection yields an empty QString instead of reading the digest through a detached
    // recordset.
    return Connection(set).IsOpen() ? ReadLockDigest(sets_[set].recordset) : QString();
  }
  // Only the Reminders set counts as a tick stop. The connection is closed before replace runs so
  // the file is free while it is swapped. Each pending refusal is used up by one call, which
  // returns false and leaves the connection closed.
  bool ReopenAround(DataSet set, const std::function<void()> &replace) override {
    if (set == DataSet::Reminders) ++tickStops;
    Connection(set).Close();
    replace();
    if (refuseReopens > 0) {
      --refuseReopens;
      return false;
    }
    return Open(set);
  }
  // Counts the stop before the change and the reload after it, so one call adds one to each
  // counter.
  void ChangeReminders(const std::function<void()> &change) override {
    ++tickStops;
    change();
    ++reminderReloads;
  }

  // The recordset is attached only after the file opens, and either failure yields false.
  bool Open(DataSet set) {
    if (!OpenDatabaseFile(Connection(set), LiveFile(set), set)) return false;
    return sets_[set].recordset.Attach(Connection(set));
  }
  DbConnection &Connection(DataSet set) { return sets_[set].connection; }
  DbRecordset &Recordset(DataSet set) { return sets_[set].recordset; }
  // Adds a row to the data set's table and answers its id.
  qint64 AddRow(DataSet set, const QString &text) {
    // inserts.at throws std::out_of_range for a set missing from the map.
    static const std::map<DataSet, QString> inserts = {
        {DataSet::Reminders, QStringLiteral("insert into txsj (txnr) values (?)")},
        {DataSet::AddressBook, QStringLiteral("insert into txlsj (xm) values (?)")},
        {DataSet::Notebook, QStringLiteral("insert into jsbsj (nr) values (?)")}};
    EXPECT_TRUE(Connection(set).Execute(inserts.at(set), {text}));
    return Connection(set).LastInsertId();
  }
  // The texts of the rows, by id, as the live connection reads them.
  QStringList Rows(DataSet set) {
    static const std::map<DataSet, QString> selects = {
        {DataSet::Reminders, QStringLiteral("select id, txnr from txsj order by id")},
        {DataSet::AddressBook, QStringLiteral("select id, xm from txlsj order by id")},
        {DataSet::Notebook, QStringLiteral("select id, nr from jsbsj order by id")}};
    QStringList rows;
    DbRecordset &rs = Recordset(set);
    // A failed query yields a single marker row, so an expected list fails visibly instead of
    // matching an empty result.
    if (!rs.OpenSql(selects.at(set))) return {QStringLiteral("<unreadable>")};
    // Column 0, the id, only fixes the order; column 1 is the text that gets collected.
    for (; !rs.IsEof(); rs.MoveNext()) rows << rs.GetText(1);
    return rows;
  }

  static constexpr DataSet kSets[] = {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook};
  HomePaths paths;
  int tickStops = 0;
  // The number of upcoming ReopenAround calls that will fail after running their replacement.
  int refuseReopens = 0;
  int reminderReloads = 0;

 private:
  struct OpenSet {
    DbConnection connection;
    DbRecordset recordset;
  };
  // operator[] default-constructs an OpenSet the first time a set is used.
  std::map<DataSet, OpenSet> sets_;
};

}  // namespace quellora::test
