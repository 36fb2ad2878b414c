/*
 * Drives OldDataConversion over an older program's files placed in a fresh home. Each test writes
 * an old data file and memo file plus a CSV export beside them, queues yes answers, converts one
 * data set and then checks the new rows, the recorded questions and notices, and whether the old
 * files were renamed with a 1 or kept. The fixture opens the new databases as at start-up, loading
 * reminders into a ReminderStore and the other data sets into the shared connections, and hands
 * both to each conversion. A host double counts stops and restarts of the reminder tick, and a
 * progress double records when the converting state is shown or hidden. Backing up and retiring
 * old data are checked too.
 */
#include "MaintenanceFixture.h"
#include "TestCalendars.h"
#include "common/Gbk.h"
#include "lunar/LunarCalendar.h"
#include "maintenance/OldDataConversion.h"
#include "reminders/ReminderStore.h"

#include <QFileInfo>

namespace quellora::test {
namespace {

// The reminder tick as the conversion sees it: stopped around a change, then the reminders
// listed afresh.
class TickCountingHost final : public DataSetHost {
 public:
  explicit TickCountingHost(const HomePaths &paths) : paths_(paths) {}
  QString HomeFolder() const override { return paths_.home; }
  QString LiveFile(DataSet set) const override { return DatabasePathOf(paths_, set); }
  QString LiveDigest(DataSet) override { return QString(); }
  // Runs the replacement straight away with no real reopen and reports success.
  bool ReopenAround(DataSet, const std::function<void()> &replace) override {
    replace();
    return true;
  }
  // Stops and restarts are counted on either side of the change; equal counts show every stop of
  // the tick was matched by a restart.
  void ChangeReminders(const std::function<void()> &change) override {
    ++tickStops;
    change();
    ++tickRestarts;
  }
  int tickStops = 0;
  int tickRestarts = 0;

 private:
  HomePaths paths_;
};

class RecordingProgress final : public ConversionProgress {
 public:
  // Each show or hide is appended in order, so {true, false} means shown once and then hidden.
  void SetConverting(bool converting) override { shown << converting; }
  QList<bool> shown;
};

class ConversionTest : public ::testing::Test {
 protected:
  ConversionTest()
      : clock(DateTime::FromParts(2010, 3, 8, 9, 30, 0)),
        paths(PathsOf(FreshFolder(QStringLiteral("home")))),
        store(clock, CalendarsOf(calendar)),
        host(paths) {
    QString error;
    EXPECT_TRUE(EnsureHomeFolders(paths, &error));
    // Returns the paths that failed to open; the reminder file is opened through the store's
    // callback, so converted reminders become visible in store.
    const QStringList failed = OpenDatabasesAtStartup(
        paths, PasswordDigest(QStringLiteral("907381")),
        [&](const QString &path) { return store.Open(QString(), path) && store.Load(); }, shared);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(' ')).toStdString();
  }

  // A new OldDataConversion per call over the fixture's shared state.
  OldDataConversion Conversion() {
    return OldDataConversion(paths.home, store, shared, calendar, clock, host, dialogs,
                             fileDialogs);
  }
  // Old files sit directly in the home folder, not in the data folder.
  QString Old(const char *name) const {
    return paths.home + QLatin1Char('/') + QLatin1String(name);
  }
  // Both files of an old database, with fixed contents so the renamed copies can be recognised
  // later.
  void PlaceOldFiles(const char *data, const char *memo) {
    WriteBytes(Old(data), "old data");
    WriteBytes(Old(memo), "old memo");
  }
  // Answers the two confirmation questions a conversion asks.
  void AnswerYesTwice() {
    dialogs.QueueAnswer(true);
    dialogs.QueueAnswer(true);
  }
  // Takes the notebook recordset when the query names jsbsj and the address book's otherwise, then
  // collects the first column of every row as text.
  QStringList Column(const QString &sql) {
    QStringList values;
    DbRecordset &rs = sql.contains(QLatin1String("jsbsj")) ? shared.notebookRecordset
                                                           : shared.addressBookRecordset;
    EXPECT_TRUE(rs.OpenSql(sql));
    for (; !rs.IsEof(); rs.MoveNext()) values << rs.GetText(0);
    return values;
  }

  ManualClock clock;
  HomePaths paths;
  LunarCalendar calendar;
  ReminderStore store;
  SharedDatabases shared;
  TickCountingHost host;
  RecordingDialogService dialogs;
  ScriptedFileDialogs fileDialogs;
  RecordingProgress progress;
};

TEST_F(ConversionTest, OnlyTheNotebookFileIsFoundAndItsNotesConvertWithQuotesAndLineBreaks) {
  PlaceOldFiles("ksjs.edb", "ksjs.EDT");
  // Only the notebook is detected because only its data and memo files were placed.
  EXPECT_EQ(DetectOldData(paths.home), std::vector<DataSet>{DataSet::Notebook});
  // The export starts with a UTF-8 byte-order mark, uses CRLF endings and has a quoted field with
  // doubled quotes and a line break inside; all of that must be undone.
  WriteBytes(Old("ksjs.csv"),
             "\xEF\xBB\xBF编号,内容\r\n1,\"It's a \"\"quoted\"\", two-line\nnote\"\r\n"
             "2,一二三四五六七八九十一二三四五六七八九十\r\n");
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Notebook, progress), ConversionOutcome::Finished);
  EXPECT_EQ(dialogs.Questions(),
            (QStringList{QStringLiteral("请先备份好旧版的记事本数据库，然后再转换数据！是否继续？"),
                         QStringLiteral("因为新版数据库与旧版数据库结构不同，可能会有些数据不能进"
                                        "行转换，转换后，请自行查看！是否继续？")}));
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("转换记事本数据成功！")});
  // The second note has twenty characters; at two GBK bytes each, the 30-byte title below keeps
  // fifteen of them.
  EXPECT_EQ(Column(QStringLiteral("select nr from jsbsj order by id")),
            (QStringList{QStringLiteral("It's a \"quoted\", two-line\nnote"),
                         QStringLiteral("一二三四五六七八九十一二三四五六七八九十")}));
  // The title is the first 30 bytes of the content.
  EXPECT_EQ(Column(QStringLiteral("select bt from jsbsj order by id")).value(1),
            QStringLiteral("一二三四五六七八九十一二三四五"));
  EXPECT_EQ(Column(QStringLiteral("select lx from jsbsj")).value(0), QStringLiteral("普通记事"));
  // The progress display is shown for the conversion and hidden after it.
  EXPECT_EQ(progress.shown, (QList<bool>{true, false}));
  // Retiring renames both old files with a 1 before the extension and keeps their bytes; detection
  // then finds nothing left.
  EXPECT_FALSE(QFileInfo::exists(Old("ksjs.edb")));
  EXPECT_EQ(FileBytes(Old("ksjs1.edb")), QByteArray("old data"));
  EXPECT_EQ(FileBytes(Old("ksjs1.EDT")), QByteArray("old memo"));
  EXPECT_TRUE(DetectOldData(paths.home).empty());
  // A notebook conversion never stops the reminder tick.
  EXPECT_EQ(host.tickStops, 0);
}

// A field is found by its name however many fields come before it: a scan of the header for
// every value would make a wide header with many short rows take minutes. The first of a
// repeated name counts, and a short row reads empty where it ends.
TEST_F(ConversionTest, FieldsAreFoundByNameInAWideHeaderAndTheFirstOfARepeatedNameCounts) {
  PlaceOldFiles("ksjs.edb", "ksjs.EDT");
  constexpr int kOtherFields = 10000;
  constexpr int kShortRows = 2000;
  QByteArray csv;
  // The header has 10000 other fields and then the content name twice; the data row has 10000
  // empty fields, so 第一个 sits at index 10000, the first of the repeated name.
  for (int i = 0; i < kOtherFields; ++i) csv += "栏" + QByteArray::number(i) + ',';
  csv += "内容,内容\r\n" + QByteArray(kOtherFields, ',') + "第一个,第二个\r\n";
  // 2000 one-field rows end long before the content column, so each one converts to an empty note.
  for (int i = 0; i < kShortRows; ++i) csv += "短行\r\n";
  WriteBytes(Old("ksjs.csv"), csv);
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Notebook, progress), ConversionOutcome::Finished);
  QStringList expected{QStringLiteral("第一个")};
  for (int i = 0; i < kShortRows; ++i) expected << QString();
  EXPECT_EQ(Column(QStringLiteral("select nr from jsbsj order by id")), expected);
}

TEST_F(ConversionTest, OldRemindersMapTheirTasksAndRepeatSecondsAndSkipTheDroppedTasks) {
  PlaceOldFiles("txwj.ctx", "txwj.EDT");
  // GBK, as the earlier version's own export tools write it.
  const QString csv = QStringLiteral(
      "农历提醒,提醒时间,农历时间,提醒任务,提醒方式,提醒内容,提醒音乐,提醒路径,提醒网页,重复时间,"
      "密码查看,强制执行,提醒动作,提醒延时,提醒状态\r\n"
      "0,2010-03-09 08:00:00,,7,0,锁屏,,,,150,0,0,0,30,0\r\n"
      "0,2010/3/9 8:05,,4,0,旧任务四,,,,0,0,0,0,30,0\r\n"
      "0,2010-03-09 08:10:00,,6,1,关显示器,,,,0,False,0,0,30,0\r\n"
      "1,2010-03-10 07:00:00,2010-1-25-0,0,4,生日,a.mp3,,,59.9,True,0,1,30.7,1\r\n"
      "0,2010-03-09 08:20:00,,1,0,关机,,,,0,0,-1,0,45,0\r\n");
  WriteBytes(Old("txwj.csv"), ToGbk(csv));
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Reminders, progress), ConversionOutcome::Finished);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("转换提醒数据成功！")});
  EXPECT_EQ(host.tickStops, 1);
  EXPECT_EQ(host.tickRestarts, 1);

  const std::vector<ReminderRecord> &records = store.Records();
  // Five rows go in and four come out: the row with task 4 is dropped.
  ASSERT_EQ(records.size(), 4u);
  struct Expected {
    const char *content;
    ReminderTask task;
    ReminderMode mode;
    int cfsj;
    int txjm, qzzx, txdz, gjys, txzt, nltx;
  };
  // Repeat seconds become minutes by cutting down, not rounding: 150 gives 2 and 59.9 gives 0;
  // 30.7 in the delay becomes 30, and -1 or True in a flag is read as 1.
  const Expected expected[] = {
      {"锁屏", ReminderTask::Lock, ReminderMode::Once, 2, 0, 0, 0, 30, 0, 0},
      {"关显示器", ReminderTask::MonitorOff, ReminderMode::Daily, 0, 0, 0, 0, 30, 0, 0},
      {"生日", ReminderTask::Remind, ReminderMode::Yearly, 0, 1, 0, 1, 30, 1, 1},
      {"关机", ReminderTask::Shutdown, ReminderMode::Once, 0, 0, 1, 0, 45, 0, 0},
  };
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const ReminderRecord r = store.LoadById(records[i].id);
    EXPECT_EQ(r.txnr, QString::fromUtf8(expected[i].content));
    EXPECT_EQ(r.txbt, QString::fromUtf8(expected[i].content));
    EXPECT_EQ(r.txrw, expected[i].task);
    EXPECT_EQ(r.txfs, expected[i].mode);
    EXPECT_EQ(r.cfsj, expected[i].cfsj);
    EXPECT_EQ(r.txjm, expected[i].txjm);
    EXPECT_EQ(r.qzzx, expected[i].qzzx);
    EXPECT_EQ(r.txdz, expected[i].txdz);
    EXPECT_EQ(r.gjys, expected[i].gjys);
    EXPECT_EQ(r.txzt, expected[i].txzt);
    EXPECT_EQ(r.nltx, expected[i].nltx);
    EXPECT_EQ(r.txlx, QStringLiteral("普通提醒"));
    // Every converted repeat is counted in minutes, which is why the seconds were divided.
    EXPECT_EQ(r.cfdw, LoopUnit::Minutes);
    EXPECT_EQ(r.ksdate.Value(), r.jsdate.Value());
    // The old program knew no lateness limit, no waking and no desktop notification.
    EXPECT_EQ(r.cqqx, 0);
    EXPECT_EQ(r.hxdn, 0);
    EXPECT_EQ(r.tzfs, kShowInPopup);
  }
  EXPECT_EQ(store.LoadById(records[0].id).ksdate.Value(),
            DateTime::FromParts(2010, 3, 9, 8, 0, 0).Value());
  EXPECT_EQ(store.LoadById(records[2].id).nlsj, QStringLiteral("2010-1-25-0"));
  EXPECT_EQ(store.LoadById(records[2].id).txyy, QStringLiteral("a.mp3"));
}

TEST_F(ConversionTest, ContactsGoInWithBoundValuesAndTheFaxTwice) {
  PlaceOldFiles("txlsj.edb", "txlsj.EDT");
  // The first contact's name holds a quote and its remark holds SQL text; both arrive verbatim,
  // showing the values are bound and not spliced into the statement.
  WriteBytes(
      Old("txlsj.csv"),
      "姓名,分组,性别,生日,QQ,MSN,手机号码,家庭电话,传真,电子邮箱,家庭地址,公司名称,部门名称,"
      "职务名称,公司地址,工作电话,备注\n"
      "O'Brien,朋友,男,1980-05-01,123,m@x,139,010-1,010-9,o@x,北京,公司,部,职,地址,"
      "010-2,'); drop table txlsj; --\n"
      "张三,,女,不详,,,,,,,,,,,,,\n");
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::AddressBook, progress),
            ConversionOutcome::Finished);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("转换通讯录数据成功！")});
  EXPECT_EQ(Column(QStringLiteral("select xm from txlsj order by id")),
            (QStringList{QStringLiteral("O'Brien"), QStringLiteral("张三")}));
  // The fax 010-9 fills both cz and gscz, and the work phone 010-2 goes to gsdh.
  EXPECT_EQ(Column(QStringLiteral("select cz || '/' || gscz || '/' || gsdh || '/' || bz from "
                                  "txlsj order by id"))
                .value(0),
            QStringLiteral("010-9/010-9/010-2/'); drop table txlsj; --"));
  // The name code of the second contact is derived from its name.
  EXPECT_EQ(Column(QStringLiteral("select xmdm from txlsj order by id")).value(1),
            QStringLiteral("zs"));
}

TEST_F(ConversionTest, WithoutAUsableExportNothingIsConvertedAndTheOldFilesStay) {
  PlaceOldFiles("txwj.ctx", "txwj.EDT");
  struct Case {
    const char *what;
    QByteArray csv;  // empty: no export at all
    const char *notice;
  };
  const QByteArray header =
      "农历提醒,提醒时间,农历时间,提醒任务,提醒方式,提醒内容,提醒音乐,提醒路径,提醒网页,重复时间,"
      "密码查看,强制执行,提醒动作,提醒延时,提醒状态\n";
  const Case cases[] = {
      {"no export", QByteArray(),
       "没有找到旧版提醒数据的导出文件txwj."
       "csv，不能转换数据！请把旧版数据导出为此文件放在旧版数据库"
       "旁边，或者备份旧版数据库后选择不转换。"},
      {"a field missing", "农历提醒,提醒时间\n0,2010-03-09 08:00:00\n",
       "旧版提醒数据的导出文件txwj.csv不能读取（缺少“农历时间”一栏），没有转换任何数据！"},
      {"a number that is none",
       header + "0,2010-03-09 08:00:00,,0,0,a,,,,0,0,0,0,30,0\n"
                "0,2010-03-09 08:00:00,,0,0,b,,,,一分钟,0,0,0,30,0\n",
       "旧版提醒数据的导出文件txwj.csv不能读取（第3行的“重复时间”不是数字），没有转换任何数据！"},
      {"a broken quote", header + "0,\"2010-03-09\n",
       "旧版提醒数据的导出文件txwj.csv不能读取（文件中有未结束的引号），没有转换任何数据！"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The export left by the previous case is removed first, so the no-export case really has
    // none.
    QFile::remove(Old("txwj.csv"));
    if (!c.csv.isEmpty()) WriteBytes(Old("txwj.csv"), c.csv);
    AnswerYesTwice();
    EXPECT_EQ(Conversion().ConvertOldData(DataSet::Reminders, progress), ConversionOutcome::Kept);
    EXPECT_EQ(dialogs.Notices(), QStringList{QString::fromUtf8(c.notice)});
    EXPECT_TRUE(store.Records().empty());
    EXPECT_EQ(DetectOldData(paths.home), std::vector<DataSet>{DataSet::Reminders});
    EXPECT_EQ(host.tickStops, 0);
    dialogs.Clear();
  }
}

TEST_F(ConversionTest, RecordsThatCannotBeStoredAtAllKeepTheOldFilesForAnotherTry) {
  PlaceOldFiles("ksjs.edb", "ksjs.EDT");
  WriteBytes(Old("ksjs.csv"), "内容\na\nb\n");
  shared.notebookConnection.Close();  // the notebook file did not open at start-up
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Notebook, progress), ConversionOutcome::Kept);
  ASSERT_EQ(dialogs.Notices().size(), 1);
  const QString notice = dialogs.Notices().front();
  // Only the frame of the notice is checked; its middle carries the database's own error text.
  EXPECT_TRUE(
      notice.startsWith(QStringLiteral("转换旧版记事本数据库失败！\n记事本数据库不能写入（")))
      << notice.toStdString();
  EXPECT_TRUE(notice.endsWith(QStringLiteral("），没有转换任何数据，旧版记事本数据库保留。")))
      << notice.toStdString();
  EXPECT_EQ(DetectOldData(paths.home), std::vector<DataSet>{DataSet::Notebook});
}

// Header of a reminder export in the old column order, shared by the tests below.
const QString kReminderHeader = QStringLiteral(
    "农历提醒,提醒时间,农历时间,提醒任务,提醒方式,提醒内容,提醒音乐,提醒路径,提醒网页,重复时间,"
    "密码查看,强制执行,提醒动作,提醒延时,提醒状态\n");

TEST_F(ConversionTest, RemindersTheNewChecksWouldRefuseAreTakenAsTheEditorWouldTakeThem) {
  PlaceOldFiles("txwj.ctx", "txwj.EDT");
  // Two hundred two-byte characters make the path far longer than the 255-byte music column.
  const QString longPath =
      QStringLiteral("/音乐/") + QString(200, QChar(u'歌')) + QStringLiteral(".mp3");
  struct Row {
    const char *line;  // the record as the old version exported it
    ReminderTask task;
    ReminderMode mode;
    int cfsj;
    int qzzx;
    const char *nlsj;  // "" for a Gregorian reminder
    const char *moment;
    int gjys;
  };
  const Row rows[] = {
      // Forced execution on a task that cannot be forced is dropped.
      {"0,2010-03-09 08:00:00,,0,0,强制提醒,,,,0,0,True,0,30,0", ReminderTask::Remind,
       ReminderMode::Once, 0, 0, "", "2010-03-09 08:00:00", 30},
      {"0,2010-03-09 08:00:00,,7,0,锁定,,,,0,0,1,0,30,0", ReminderTask::Lock, ReminderMode::Once, 0,
       0, "", "2010-03-09 08:00:00", 30},
      // A music path longer than its column is cut (checked below).
      {"0,2010-03-09 08:00:00,,0,0,长音乐,MUSIC,,,0,0,0,0,30,0", ReminderTask::Remind,
       ReminderMode::Once, 0, 0, "", "2010-03-09 08:00:00", 30},
      // No moment: now, as a new reminder; a year before the calendar: its first year.
      {"0,,,0,0,没有时间,,,,0,0,0,0,30,0", ReminderTask::Remind, ReminderMode::Once, 0, 0, "",
       "2010-03-08 09:30:00", 30},
      {"0,1900-05-06 08:00:00,,0,0,一九〇〇,,,,0,0,0,0,30,0", ReminderTask::Remind,
       ReminderMode::Once, 0, 0, "", "1901-05-06 08:00:00", 30},
      // A weekly one after the calendar keeps its weekday (a Thursday).
      {"0,2052-02-29 08:00:00,,0,2,每周,,,,0,0,0,0,99999,0", ReminderTask::Remind,
       ReminderMode::Weekly, 0, 0, "", "2049-02-25 08:00:00", 9999},
      // Loops: at least a minute, no lunar date, and only reminding.
      {"0,2010-03-09 08:00:00,,0,5,零循环,,,,0,0,0,0,30,0", ReminderTask::Remind,
       ReminderMode::Loop, 1, 0, "", "2010-03-09 08:00:00", 30},
      {"1,2010-03-10 07:00:00,2010-1-25-0,0,5,农历循环,,,,600,0,0,0,30,0", ReminderTask::Remind,
       ReminderMode::Loop, 10, 0, "", "2010-03-10 07:00:00", 30},
      {"0,2010-03-09 08:00:00,,1,5,循环关机,,,,600,0,1,0,30,0", ReminderTask::Shutdown,
       ReminderMode::Once, 10, 1, "", "2010-03-09 08:00:00", 30},
      // A lunar date the calendar does not have is the lunar day of the reminder's date.
      {"1,2010-03-10 07:00:00,2010-13-40-0,0,4,坏农历,,,,0,0,0,0,30,0", ReminderTask::Remind,
       ReminderMode::Yearly, 0, 0, "2010-1-25-0", "2010-03-10 07:00:00", 30},
      // Codes the new version lacks, flags other than 0 and 1, and negative numbers: what a new
      // reminder has.
      {"0,2010-03-09 08:00:00,,9,8,怪码,,,,-120,0,0,2,-5,7", ReminderTask::Remind,
       ReminderMode::Once, 0, 0, "", "2010-03-09 08:00:00", 0},
  };
  // The long path replaces the MUSIC placeholder in the third row.
  QString csv = kReminderHeader;
  for (const Row &row : rows) {
    csv += QString::fromUtf8(row.line).replace(QStringLiteral("MUSIC"), longPath) + u'\n';
  }
  // Written as UTF-8, unlike the GBK export of an earlier test; both convert.
  WriteBytes(Old("txwj.csv"), csv.toUtf8());
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Reminders, progress), ConversionOutcome::Finished);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("转换提醒数据成功！")});
  EXPECT_TRUE(DetectOldData(paths.home).empty());

  const std::vector<ReminderRecord> records = store.Records();
  ASSERT_EQ(records.size(), std::size(rows));
  for (size_t i = 0; i < records.size(); ++i) {
    const Row &row = rows[i];
    SCOPED_TRACE(row.line);
    const ReminderRecord &r = records[i];
    EXPECT_EQ(r.txrw, row.task);
    EXPECT_EQ(r.txfs, row.mode);
    EXPECT_EQ(r.cfsj, row.cfsj);
    EXPECT_EQ(r.qzzx, row.qzzx);
    // A reminder counts as lunar only when its expected lunar date is non-empty, so the lunar loop
    // comes back as a Gregorian one.
    EXPECT_EQ(r.nltx, *row.nlsj != '\0' ? 1 : 0);
    EXPECT_EQ(r.nlsj, QString::fromUtf8(row.nlsj));
    EXPECT_EQ(FormatDateTime(r.ksdate, DateTimeFormat::DateAndTime), QString::fromUtf8(row.moment));
    EXPECT_EQ(r.gjys, row.gjys);
  }
  // The cut keeps whole characters within 255 bytes, so the stored path ends somewhere above 250
  // bytes.
  EXPECT_EQ(records[2].txyy, GbkCut(longPath, 255));
  EXPECT_GT(GbkByteCount(records[2].txyy), 250);
}

TEST_F(ConversionTest, ARecordThatStillCannotBeStoredKeepsTheOldFilesAndIsNamedByItsLine) {
  PlaceOldFiles("txwj.ctx", "txwj.EDT");
  // A lunar reminder before the calendar's first lunar year can be kept neither way.
  WriteBytes(Old("txwj.csv"),
             (kReminderHeader +
              QStringLiteral("0,2010-03-09 08:00:00,,0,0,\"两行\r\n内容\",,,,0,0,0,0,30,0\n"
                             "1,1901-01-05 08:00:00,坏,0,4,过早,,,,0,0,0,0,30,0\n"
                             "0,2010-03-09 08:00:00,,0,0,好的,,,,0,0,0,0,30,0\n"))
                 .toUtf8());
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Reminders, progress), ConversionOutcome::Kept);
  EXPECT_EQ(
      dialogs.Notices(),
      QStringList{QStringLiteral(
          "转换旧版提醒数据库失败！\n导出文件txwj.csv中有记录不能保存，没有转换任何数据，旧版提醒"
          "数据库保留；改正这些记录后可以再次转换：\n第4行：“农历时间”不是1901年至2049年农历中的"
          "日子")});
  EXPECT_TRUE(store.Records().empty());
  EXPECT_EQ(DetectOldData(paths.home), std::vector<DataSet>{DataSet::Reminders});
  EXPECT_FALSE(QFileInfo::exists(Old("txwj1.ctx")));
  EXPECT_EQ(host.tickRestarts, host.tickStops);

  // Contacts the file refuses: none of the file goes in, and each is named.
  PlaceOldFiles("txlsj.edb", "txlsj.EDT");
  // The trigger aborts any insert whose name starts with 坏, so those two contacts fail only when
  // they are stored.
  ASSERT_TRUE(shared.addressBookConnection.Execute(
      QStringLiteral("create trigger refuse before insert on txlsj when new.xm like '坏%' "
                     "begin select raise(abort, 'refused here'); end")));
  WriteBytes(
      Old("txlsj.csv"),
      "姓名,分组,性别,生日,QQ,MSN,手机号码,家庭电话,传真,电子邮箱,家庭地址,公司名称,部门名称,"
      "职务名称,公司地址,工作电话,备注\n"
      "好,,,,,,,,,,,,,,,,\n坏一,,,,,,,,,,,,,,,,\n\n坏二,,,,,,,,,,,,,,,,\n");
  dialogs.Clear();
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::AddressBook, progress), ConversionOutcome::Kept);
  ASSERT_EQ(dialogs.Notices().size(), 1);
  const QStringList lines = dialogs.Notices().front().split(u'\n');
  // Four lines: the heading, the explanation, and one line for each refused contact.
  ASSERT_EQ(lines.size(), 4) << dialogs.Notices().front().toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("转换旧版通讯录数据库失败！"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("第3行："))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains(QStringLiteral("refused here"))) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("第5行："))) << lines[3].toStdString();
  EXPECT_TRUE(Column(QStringLiteral("select xm from txlsj")).isEmpty());
  // Both old data sets are still detected: the reminders kept earlier in this test and now the
  // address book.
  EXPECT_EQ(DetectOldData(paths.home),
            (std::vector<DataSet>{DataSet::Reminders, DataSet::AddressBook}));
}

TEST_F(ConversionTest, AnExportWithoutRecordsRetiresTheFilesAsConvertedAndTheTickRunsOn) {
  PlaceOldFiles("txwj.ctx", "txwj.EDT");
  // A file already carrying the retired name is in the way; retiring puts the current old data
  // file in its place.
  WriteBytes(Old("txwj1.ctx"), "retired by an earlier run");
  WriteBytes(Old("txwj.csv"),
             "农历提醒,提醒时间,农历时间,提醒任务,提醒方式,提醒内容,提醒音乐,提醒路径,提醒网页,"
             "重复时间,密码查看,强制执行,提醒动作,提醒延时,提醒状态\n");
  AnswerYesTwice();
  EXPECT_EQ(Conversion().ConvertOldData(DataSet::Reminders, progress), ConversionOutcome::Finished);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("转换提醒数据成功！")});
  // With no records the progress display never appears.
  EXPECT_TRUE(progress.shown.isEmpty());
  EXPECT_EQ(host.tickRestarts, host.tickStops);
  EXPECT_EQ(FileBytes(Old("txwj1.ctx")), QByteArray("old data"));
  EXPECT_TRUE(DetectOldData(paths.home).empty());
}

TEST_F(ConversionTest, TheOldDataBackupFileHasExactlyTheLayoutOfItsTable) {
  // Eight bytes including a zero byte, so a copy that stops at a zero or treats the data as text
  // would not match.
  const QByteArray data(
      "\x03\x00\x01\xFF"
      "data",
      8);
  WriteBytes(Old("txwj.ctx"), data);
  // Separator bytes between the sections of the old backup format.
  const QByteArray separator("\xA1\xF9\xA8\x88");
  struct Case {
    const char *what;
    QByteArray memo;  // empty: no memo file
  };
  const Case cases[] = {{"with its memo file", QByteArray("memo\r\n")},
                        {"without a memo file", QByteArray()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Old("txwj.EDT"));
    if (!c.memo.isEmpty()) WriteBytes(Old("txwj.EDT"), c.memo);
    const QString target = FreshFolder(QStringLiteral("old-backup")) + QStringLiteral("/b.ctxa");
    fileDialogs.Queue(target);
    EXPECT_TRUE(Conversion().BackupOldData(DataSet::Reminders));
    // The backup is 3.2, the separator, the data file, the separator and then the memo's bytes,
    // the last part empty when there is no memo file.
    EXPECT_EQ(FileBytes(target), QByteArray("3.2") + separator + data + separator + c.memo);
    EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("备份旧版提醒数据库成功！")});
    dialogs.Clear();
  }
  const FileDialogRequest &request = fileDialogs.requests.front();
  EXPECT_EQ(request.objectName, QStringLiteral("通用对话框5"));
  EXPECT_EQ(request.filter, QStringLiteral("提醒备份 (*.ctxa)"));
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("ctxa"));
  EXPECT_EQ(request.suggestedName, QStringLiteral("旧版提醒数据库"));

  // Without the old file there is nothing to back up; no dialog opens.
  EXPECT_FALSE(Conversion().BackupOldData(DataSet::AddressBook));
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("旧版通讯录数据库不存在！")});
  // Still two requests after this third call: a missing old file is reported before any dialog
  // opens.
  EXPECT_EQ(fileDialogs.requests.size(), 2u);
}

TEST_F(ConversionTest, RetiringAsksTwiceAndRenamesBothFiles) {
  PlaceOldFiles("txlsj.edb", "txlsj.EDT");
  // Yes and then no: the second question refuses, so nothing is renamed.
  dialogs.QueueAnswer(true);
  dialogs.QueueAnswer(false);
  EXPECT_FALSE(Conversion().RetireOldData(DataSet::AddressBook));
  EXPECT_TRUE(QFileInfo::exists(Old("txlsj.edb")));
  AnswerYesTwice();
  EXPECT_TRUE(Conversion().RetireOldData(DataSet::AddressBook));
  // mid(2) skips the refused attempt's two questions, leaving those of the successful one.
  EXPECT_EQ(
      dialogs.Questions().mid(2),
      (QStringList{QStringLiteral("请先备份原来旧版的通讯录数据库，执行不转换后，将不能恢复原来"
                                  "的数据库！"),
                   QStringLiteral("是否真的不需要转换数据库？")}));
  EXPECT_EQ(FileBytes(Old("txlsj1.edb")), QByteArray("old data"));
  EXPECT_EQ(FileBytes(Old("txlsj1.EDT")), QByteArray("old memo"));
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

}  // namespace
}  // namespace quellora::test
