#include "maintenance/OldDataConversion.h"

#include "common/Clock.h"
#include "common/FileDurability.h"
#include "common/Gbk.h"
#include "contacts/ContactStore.h"
#include "dialogs/DialogService.h"
#include "dialogs/FileDialogs.h"
#include "lunar/LunarCalendar.h"
#include "maintenance/DataSetHost.h"
#include "maintenance/OldDataExport.h"
#include "notebook/NotebookStore.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quellora {
namespace {

struct OldKind {
  const char *name;  // 提醒, 通讯录, 记事本
  const char *base;  // txwj, txlsj, ksjs
  const char *dataSuffix;
  const char *dialog;
  const char *barFilter;
  const char *extension;
};

const OldKind &OldKindOf(DataSet set) {
  static const OldKind kinds[] = {
      {"提醒", "txwj", "ctx", "通用对话框5", "提醒备份|*.ctxa", "*.ctxa"},
      {"通讯录", "txlsj", "edb", "通用对话框6", "通讯录备份|*.ctxla", "*.ctxla"},
      {"记事本", "ksjs", "edb", "通用对话框7", "记事本备份|*.cjsba", "*.cjsba"},
  };
  return kinds[static_cast<int>(set)];
}

QString Fill(DataSet set, const char *pattern) {
  return QString::fromUtf8(pattern).arg(QString::fromUtf8(OldKindOf(set).name));
}

const QStringList &ReminderFields() {
  static const QStringList fields = {
      QStringLiteral("农历提醒"), QStringLiteral("提醒时间"), QStringLiteral("农历时间"),
      QStringLiteral("提醒任务"), QStringLiteral("提醒方式"), QStringLiteral("提醒内容"),
      QStringLiteral("提醒音乐"), QStringLiteral("提醒路径"), QStringLiteral("提醒网页"),
      QStringLiteral("重复时间"), QStringLiteral("密码查看"), QStringLiteral("强制执行"),
      QStringLiteral("提醒动作"), QStringLiteral("提醒延时"), QStringLiteral("提醒状态")};
  return fields;
}

const QStringList &ContactFields() {
  static const QStringList fields = {
      QStringLiteral("姓名"),     QStringLiteral("分组"),     QStringLiteral("性别"),
      QStringLiteral("生日"),     QStringLiteral("QQ"),       QStringLiteral("MSN"),
      QStringLiteral("手机号码"), QStringLiteral("家庭电话"), QStringLiteral("传真"),
      QStringLiteral("电子邮箱"), QStringLiteral("家庭地址"), QStringLiteral("公司名称"),
      QStringLiteral("部门名称"), QStringLiteral("职务名称"), QStringLiteral("公司地址"),
      QStringLiteral("工作电话"), QStringLiteral("备注")};
  return fields;
}

const QStringList &NoteFields() {
  static const QStringList fields = {QStringLiteral("内容")};
  return fields;
}

const QStringList &FieldsOf(DataSet set) {
  switch (set) {
    case DataSet::Reminders:
      return ReminderFields();
    case DataSet::AddressBook:
      return ContactFields();
    case DataSet::Notebook:
      break;
  }
  return NoteFields();
}

// Reads a typed field of one record; the first wrong value is kept for the message.
class FieldReader {
 public:
  FieldReader(const OldExport &records, const QStringList &record, int line)
      : records_(records), record_(record), line_(line) {}

  QString Text(const char *field) const { return records_.Value(record_, Name(field)); }
  int Number(const char *field) {
    const auto value = OldNumber(Text(field));
    if (!value) Wrong(field, "数字");
    return value.value_or(0);
  }
  int Flag(const char *field) {
    const auto value = OldBoolean(Text(field));
    if (!value) Wrong(field, "是否值");
    return value.value_or(false) ? 1 : 0;
  }
  DateTime Moment(const char *field) {
    const auto value = OldDateTime(Text(field));
    if (!value) {
      Wrong(field, "日期时间");
      return DateTime();
    }
    if (value->empty) return DateTime();
    return DateTime::FromParts(value->year, value->month, value->day, value->hour, value->minute,
                               value->second);
  }
  const QString &Problem() const { return problem_; }

 private:
  static QString Name(const char *field) { return QString::fromUtf8(field); }
  void Wrong(const char *field, const char *expected) {
    if (problem_.isEmpty()) {
      problem_ = QStringLiteral("第%1行的“%2”不是%3")
                     .arg(line_)
                     .arg(Name(field), QString::fromUtf8(expected));
    }
  }

  const OldExport &records_;
  const QStringList &record_;
  int line_;
  QString problem_;
};

// A moment the calendar cannot hold, moved into the nearest year it covers: the month, the day
// and the time stay (29 February becomes the 28th); a weekly reminder moves by whole weeks
// instead, keeping its weekday.
DateTime IntoCalendarYears(DateTime moment, ReminderMode mode) {
  const int year = moment.Year();
  if (InCalendarYears(year)) return moment;
  const int nearest = year < kFirstCalendarYear ? kFirstCalendarYear : kLastCalendarYear;
  const DateTime sameDay = moment.AddYears(nearest - year);
  if (mode != ReminderMode::Weekly) return sameDay;
  // Rounded away from the old year, so that the week lands inside the years covered.
  const qint64 days = sameDay.DayNumber() - moment.DayNumber();
  const qint64 weeks = days > 0 ? (days + 6) / 7 : -((-days + 6) / 7);
  return moment.AddDays(weeks * 7);
}

// "Y-M-D-L", the lunar day of a Gregorian moment, as the editor turns a date into a lunar one.
QString LunarTextOf(DateTime moment, const LunarCalendar &calendar) {
  const auto lunar = calendar.ToLunar(SolarDate{moment.Year(), moment.Month(), moment.Day()});
  if (!lunar) return QString();
  return QStringLiteral("%1-%2-%3-%4")
      .arg(lunar->year)
      .arg(lunar->month)
      .arg(lunar->day)
      .arg(lunar->leap ? 1 : 0);
}

// An old reminder as a new record, or nothing for the tasks the new version does not have.
// Values the new version's checks refuse are taken as the editor would take them: numbers kept
// within their range, texts cut to their columns on a character boundary, and a code, a moment
// or a combination the new version cannot keep replaced by what a new reminder starts with.
std::optional<ReminderRecord> NewReminderOf(FieldReader &f, DateTime now,
                                            const LunarCalendar &calendar) {
  int task = f.Number("提醒任务");
  if (task == 4 || task == 5) return std::nullopt;
  if (task == 6) task = 4;
  if (task == 7) task = 5;
  const auto code = [](int value, int most) { return value >= 0 && value <= most ? value : 0; };
  ReminderRecord r = NewReminderDefaults();
  r.txrw = static_cast<ReminderTask>(code(task, 5));
  r.txfs = static_cast<ReminderMode>(code(f.Number("提醒方式"), 5));
  // A loop only reminds; the editor turns a loop with another task back into a once.
  if (r.txfs == ReminderMode::Loop && r.txrw != ReminderTask::Remind) r.txfs = ReminderMode::Once;
  const int lunar = f.Number("农历提醒");
  const DateTime read = f.Moment("提醒时间");
  // An empty moment is a new reminder's: now.
  const DateTime moment = read.Value() == 0.0 ? now : IntoCalendarYears(read, r.txfs);
  r.ksdate = moment;
  r.jsdate = moment;
  // A loop counts from its moment and has no lunar date.
  r.nltx = lunar == 1 && r.txfs != ReminderMode::Loop ? 1 : 0;
  if (r.nltx == 1) {
    r.nlsj = f.Text("农历时间");
    // A lunar date the calendar does not have is taken from the reminder's own day.
    if (CheckLunarDate(r.nlsj, calendar)) {
      if (const QString own = LunarTextOf(moment, calendar); !own.isEmpty()) r.nlsj = own;
    }
  }
  r.txnr = f.Text("提醒内容");
  r.txbt = ReminderTitleOf(r.txnr);
  r.txyy = GbkCut(f.Text("提醒音乐"), ReminderTextLimit(QStringLiteral("txyy")));
  r.txcx = GbkCut(f.Text("提醒路径"), ReminderTextLimit(QStringLiteral("txcx")));
  r.txwy = GbkCut(f.Text("提醒网页"), ReminderTextLimit(QStringLiteral("txwy")));
  r.cfsj = std::max(f.Number("重复时间") / 60, 0);  // seconds to whole minutes
  // The editor's loop starts at one minute.
  if (r.txfs == ReminderMode::Loop && r.cfsj == 0) r.cfsj = 1;
  r.xhcs = 0;
  r.gbsj = 0;
  r.txjm = f.Flag("密码查看");
  // Forced execution belongs to shutting down, logging off and restarting only.
  const bool forceable = r.txrw >= ReminderTask::Shutdown && r.txrw <= ReminderTask::Restart;
  const int forced = f.Flag("强制执行");
  r.qzzx = forceable ? forced : 0;
  r.txdz = code(f.Number("提醒动作"), 1);
  r.gjys = std::clamp(f.Number("提醒延时"), 0, kMostBoxSeconds);
  r.txzt = code(f.Number("提醒状态"), 1);
  return r;
}

// A failure always has a reason to show, so that it cannot pass for success.
QString ReasonOrUnknown(const QString &reason) {
  return reason.isEmpty() ? QStringLiteral("未知错误") : reason;
}

// Why a converted reminder could not be stored, in the old version's own words.
QString RefusalReasonOf(const ReminderProblem &problem) {
  if (problem.IsRule()) return problem.rule;
  if (problem.column == u"nlsj") {
    return QStringLiteral("“农历时间”不是%1年至%2年农历中的日子")
        .arg(kFirstCalendarYear)
        .arg(kLastCalendarYear);
  }
  static const std::pair<const char *, const char *> oldFields[] = {
      {"ksdate", "提醒时间"}, {"jsdate", "提醒时间"}, {"txrw", "提醒任务"}, {"txfs", "提醒方式"},
      {"txbt", "提醒内容"},   {"txyy", "提醒音乐"},   {"txcx", "提醒路径"}, {"txwy", "提醒网页"},
      {"cfsj", "重复时间"},   {"qzzx", "强制执行"},   {"gjys", "提醒延时"}};
  QString field = problem.column;
  for (const auto &[column, old] : oldFields) {
    if (problem.column == QLatin1String(column)) field = QString::fromUtf8(old);
  }
  return QStringLiteral("“%1”的值不能保存").arg(field);
}

bool RenameOver(const QString &from, const QString &to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

OldDataFiles OldDataFilesOf(const QString &home, DataSet set) {
  const OldKind &kind = OldKindOf(set);
  const QDir dir(home);
  const QString base = QString::fromUtf8(kind.base);
  const QString suffix = QString::fromUtf8(kind.dataSuffix);
  return OldDataFiles{
      dir.filePath(base + QLatin1Char('.') + suffix), dir.filePath(base + QStringLiteral(".EDT")),
      dir.filePath(base + QStringLiteral("1.") + suffix),
      dir.filePath(base + QStringLiteral("1.EDT")), dir.filePath(base + QStringLiteral(".csv"))};
}

QString OldDataFrameName(DataSet set) { return Fill(set, "恢复旧版%1数据框"); }

std::vector<DataSet> DetectOldData(const QString &home) {
  std::vector<DataSet> found;
  for (const DataSet set : {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook}) {
    if (QFileInfo(OldDataFilesOf(home, set).dataFile).isFile()) found.push_back(set);
  }
  return found;
}

QByteArray OldDataBackupBytes(const QByteArray &dataFile, const QByteArray &memoFile) {
  const QByteArray separator = ToGbk(QStringLiteral("※▓"));
  return QByteArrayLiteral("3.2") + separator + dataFile + separator + memoFile;
}

OldDataConversion::OldDataConversion(const QString &home, ReminderStore &reminders,
                                     SharedDatabases &shared, const LunarCalendar &calendar,
                                     const Clock &clock, DataSetHost &host, DialogService &dialogs,
                                     FileDialogs &fileDialogs)
    : home_(home),
      reminders_(reminders),
      shared_(shared),
      calendar_(calendar),
      clock_(clock),
      host_(host),
      dialogs_(dialogs),
      fileDialogs_(fileDialogs) {}

bool OldDataConversion::BackupOldData(DataSet set) {
  const OldDataFiles files = OldDataFilesOf(home_, set);
  if (!QFileInfo(files.dataFile).isFile()) {
    dialogs_.ShowNotice(Fill(set, "旧版%1数据库不存在！"));
    return false;
  }
  const OldKind &kind = OldKindOf(set);
  const FileDialogRequest request{
      QString::fromUtf8(kind.dialog), QtFilterOf(QString::fromUtf8(kind.barFilter)),
      SuffixOf(QString::fromUtf8(kind.extension)), Fill(set, "旧版%1数据库")};
  const std::optional<QString> chosen = fileDialogs_.ChooseSaveFile(request);
  if (!chosen) return false;

  QFile data(files.dataFile);
  QFile memo(files.memoFile);
  bool ok = data.open(QIODevice::ReadOnly);
  const QByteArray dataBytes = ok ? data.readAll() : QByteArray();
  ok = ok && data.error() == QFileDevice::NoError;
  QByteArray memoBytes;
  if (ok && memo.exists()) {
    ok = memo.open(QIODevice::ReadOnly);
    memoBytes = ok ? memo.readAll() : QByteArray();
    ok = ok && memo.error() == QFileDevice::NoError;
  }
  if (ok) {
    // Written whole or not at all: a file of that name stays as it was when the write fails.
    QString error;
    const QString &target = *chosen;
    const QString temp =
        SiblingTempName(QFileInfo(target).absoluteFilePath(), QStringLiteral("new"));
    QFile out(temp);
    ok = out.open(QIODevice::WriteOnly) &&
         out.write(OldDataBackupBytes(dataBytes, memoBytes)) >= 0 && out.flush();
    out.close();
    ok = ok && out.error() == QFileDevice::NoError && SyncFile(temp, &error) &&
         ReplaceFileAtomically(temp, target, &error);
    if (!ok) QFile::remove(temp);
  }
  dialogs_.ShowNotice(ok ? Fill(set, "备份旧版%1数据库成功！")
                         : Fill(set, "备份旧版%1数据库失败！"));
  return ok;
}

OldDataConversion::Tally OldDataConversion::ConvertOldReminders(const OldExport &records) {
  Tally tally;
  std::vector<ReminderRecord> converted;
  const DateTime now = clock_.Now();
  for (size_t i = 0; i < records.records.size(); ++i) {
    FieldReader f(records, records.records[i], records.lines[i]);
    std::optional<ReminderRecord> record = NewReminderOf(f, now, calendar_);
    if (!record) continue;
    if (const auto problem = CheckReminder(*record, calendar_)) {
      tally.refused.push_back({records.lines[i], RefusalReasonOf(*problem)});
    } else {
      converted.push_back(std::move(*record));
    }
  }
  if (!tally.refused.empty() || converted.empty()) return tally;
  if (!reminders_.SaveAll(converted)) tally.failure = ReasonOrUnknown(reminders_.LastErrorText());
  return tally;
}

// Stores every record of an export through `add` in one transaction: all of them, or, when one
// is refused or the transaction fails, none.
OldDataConversion::Tally OldDataConversion::StoreAll(
    DbConnection &connection, const OldExport &records,
    const std::function<bool(const QStringList &record)> &add) {
  Tally tally;
  if (records.records.empty()) return tally;
  if (connection.BeginTransaction() == 0) {
    tally.failure = ReasonOrUnknown(connection.LastErrorText());
    return tally;
  }
  for (size_t i = 0; i < records.records.size(); ++i) {
    if (!add(records.records[i])) {
      tally.refused.push_back({records.lines[i], connection.LastErrorText()});
    }
  }
  if (!tally.refused.empty()) {
    connection.RollbackTransaction();
    return tally;
  }
  if (!connection.CommitTransaction()) {
    tally.failure = ReasonOrUnknown(connection.LastErrorText());
    connection.RollbackTransaction();
  }
  return tally;
}

QString OldDataConversion::RefusalNotice(DataSet set, const QString &exportName,
                                         const Tally &tally) const {
  QString notice = Fill(set, "转换旧版%1数据库失败！") + QLatin1Char('\n');
  if (tally.refused.empty()) {
    return notice + Fill(set, "%1数据库不能写入（%2），没有转换任何数据，旧版%1数据库保留。")
                        .arg(tally.failure);
  }
  notice += Fill(set,
                 "导出文件%2中有记录不能保存，没有转换任何数据，旧版%1数据库保留；"
                 "改正这些记录后可以再次转换：")
                .arg(exportName);
  // A long list would not fit on the screen; the first rows show what to look for.
  constexpr size_t kListed = 10;
  for (size_t i = 0; i < tally.refused.size() && i < kListed; ++i) {
    notice +=
        QStringLiteral("\n第%1行：%2").arg(tally.refused[i].line).arg(tally.refused[i].reason);
  }
  if (tally.refused.size() > kListed) {
    notice += QStringLiteral("\n……另有%1条记录不能保存。").arg(tally.refused.size() - kListed);
  }
  return notice;
}

OldDataConversion::Tally OldDataConversion::ConvertOldContacts(const OldExport &records) {
  ContactStore store(shared_.addressBookConnection, shared_.addressBookRecordset, clock_);
  return StoreAll(shared_.addressBookConnection, records, [&](const QStringList &record) {
    const auto text = [&](const char *field) {
      return records.Value(record, QString::fromUtf8(field));
    };
    Contact c;
    c.xm = text("姓名");
    c.fz = text("分组");
    c.xb = text("性别");
    // The birthday was free text in the old version; one that reads as a date is kept.
    if (const auto birthday = OldDateTime(text("生日")); birthday && !birthday->empty) {
      c.sr = DateTime::FromParts(birthday->year, birthday->month, birthday->day);
    }
    c.qq = text("QQ");
    c.msn = text("MSN");
    c.sj = text("手机号码");
    c.dh = text("家庭电话");
    c.cz = text("传真");
    c.yx = text("电子邮箱");
    c.dz = text("家庭地址");
    c.gsmc = text("公司名称");
    c.bm = text("部门名称");
    c.zw = text("职务名称");
    c.gsdz = text("公司地址");
    c.gsdh = text("工作电话");
    c.gscz = text("传真");
    c.bz = text("备注");
    return store.AddContact(c).has_value();
  });
}

OldDataConversion::Tally OldDataConversion::ConvertOldNotes(const OldExport &records) {
  NotebookStore store(shared_.notebookConnection, shared_.notebookRecordset, clock_);
  const DateTime today = clock_.Now().DatePart();
  return StoreAll(shared_.notebookConnection, records, [&](const QStringList &record) {
    Note note;
    note.content = records.Value(record, QStringLiteral("内容"));
    note.title = GbkCut(note.content, 30);
    note.date = today;
    return store.AddNote(note).has_value();
  });
}

ConversionOutcome OldDataConversion::ConvertOldData(DataSet set, ConversionProgress &progress) {
  if (!dialogs_.AskConfirm(Fill(set, "请先备份好旧版的%1数据库，然后再转换数据！是否继续？"))) {
    return ConversionOutcome::Stopped;
  }
  if (!dialogs_.AskConfirm(QStringLiteral("因为新版数据库与旧版数据库结构不同，可能会有些数据不能进"
                                          "行转换，转换后，请自行查看！是否继续？"))) {
    return ConversionOutcome::Stopped;
  }
  const OldDataFiles files = OldDataFilesOf(home_, set);
  if (!QFileInfo(files.dataFile).isFile()) return ConversionOutcome::Stopped;

  // The old record files cannot be read here; their records come from an export beside them.
  const QString exportName = QFileInfo(files.exportFile).fileName();
  if (!QFileInfo(files.exportFile).isFile()) {
    dialogs_.ShowNotice(
        Fill(set,
             "没有找到旧版%1数据的导出文件%2，不能转换数据！请把旧版数据导出为此文件放在旧版数据库"
             "旁边，或者备份旧版数据库后选择不转换。")
            .arg(exportName));
    return ConversionOutcome::Kept;
  }
  QString problem;
  std::optional<OldExport> records;
  if (QFile file(files.exportFile); file.open(QIODevice::ReadOnly)) {
    records = ParseOldExport(file.readAll(), FieldsOf(set), &problem);
  } else {
    problem = file.errorString();
  }
  // Every typed field is read before anything is stored, so a wrong value stores nothing.
  if (records && set == DataSet::Reminders) {
    for (size_t i = 0; i < records->records.size() && problem.isEmpty(); ++i) {
      FieldReader f(*records, records->records[i], records->lines[i]);
      NewReminderOf(f, clock_.Now(), calendar_);
      problem = f.Problem();
    }
  }
  if (!records || !problem.isEmpty()) {
    dialogs_.ShowNotice(Fill(set, "旧版%1数据的导出文件%2不能读取（%3），没有转换任何数据！")
                            .arg(exportName, problem));
    return ConversionOutcome::Kept;
  }

  Tally tally;
  const auto convert = [&] {
    if (records->records.empty()) return;
    progress.SetConverting(true);
    switch (set) {
      case DataSet::Reminders:
        tally = ConvertOldReminders(*records);
        break;
      case DataSet::AddressBook:
        tally = ConvertOldContacts(*records);
        break;
      case DataSet::Notebook:
        tally = ConvertOldNotes(*records);
        break;
    }
    progress.SetConverting(false);
  };
  if (set == DataSet::Reminders) {
    host_.ChangeReminders(convert);
  } else {
    convert();
  }
  // Nothing of the file went in: the old files stay, to be converted at another try once the
  // records the message names are mended.
  if (tally.Refused()) {
    dialogs_.ShowNotice(RefusalNotice(set, exportName, tally));
    return ConversionOutcome::Kept;
  }
  dialogs_.ShowNotice(RetireFiles(set) ? Fill(set, "转换%1数据成功！")
                                       : Fill(set, "转换%1数据失败！"));
  return ConversionOutcome::Finished;
}

bool OldDataConversion::RetireFiles(DataSet set) {
  const OldDataFiles files = OldDataFilesOf(home_, set);
  // rename() puts the file in place of a retired one of an earlier run in one step.
  const bool data = RenameOver(files.dataFile, files.retiredData);
  const bool memo =
      !QFileInfo::exists(files.memoFile) || RenameOver(files.memoFile, files.retiredMemo);
  return data && memo;
}

bool OldDataConversion::RetireOldData(DataSet set) {
  if (!dialogs_.AskConfirm(
          Fill(set, "请先备份原来旧版的%1数据库，执行不转换后，将不能恢复原来的数据库！"))) {
    return false;
  }
  if (!dialogs_.AskConfirm(QStringLiteral("是否真的不需要转换数据库？"))) return false;
  if (!RetireFiles(set)) {
    dialogs_.ShowNotice(QStringLiteral("旧版数据库修改失败！"));
    return false;
  }
  return true;
}

}  // namespace quellora
