/*
 * Checks the command line's natural-language adding. `parse` turns a phrase into add options
 * without storing anything, and passing those options to `add` must store the same reminder as
 * `add --text`. Each test gets a fresh home whose data/tx.dat is written from the reminders
 * template. Load reopens that file through its own store to read one record back. A second test
 * feeds phrases and option mixes that must be refused with exit code 2 and a named reason, leaving
 * the list empty.
 */
#include "TestDates.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"

#include "CliRun.h"
#include "TestCalendars.h"
#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quellora {
namespace {

using test::At;
using test::CliRun;

// Pinned so that relative words in the phrases resolve the same way on every run; both parse and
// add --text receive it through --now.
constexpr char kNow[] = "2026-03-02 10:00:00";

class QuickAddCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::FreshFolder(QStringLiteral("quick-add-home"));
    QDir().mkpath(home_ + QStringLiteral("/data"));
    dbPath_ = home_ + QStringLiteral("/data/tx.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, dbPath_, QString(), &error));
  }

  CliRun Cli(QStringList args) { return test::RunCli(home_, std::move(args)); }

  // Opens a store for each lookup and closes it before returning, so no handle stays open while
  // later CLI runs write the same file; the manual clock only serves the store's constructor.
  ReminderRecord Load(int id) {
    ManualClock clock(At(kNow));
    LunarCalendar calendar;
    ReminderStore store(clock, CalendarsOf(calendar));
    EXPECT_TRUE(store.Open(QString(), dbPath_));
    ReminderRecord r = store.LoadById(id);
    store.Close();
    return r;
  }

  QString home_;
  QString dbPath_;
};

// What parse prints, given back to add, stores the very reminder that add --text stores.
TEST_F(QuickAddCliTest, ParsePrintsTheAddOptionsOfWhatAddTextStores) {
  const char *const phrases[] = {"后天下午3点半看牙医，提前1小时",
                                 "每周一、三、五跑步",
                                 "每个工作日9点打卡",
                                 "每年腊月廿三祭灶",
                                 "每隔15分钟喝水",
                                 "每月31日对账"};
  for (const char *phrase : phrases) {
    const QString text = QString::fromUtf8(phrase);
    const QString before = Cli({"list"}).out;
    const CliRun parsed = Cli({"parse", "--now", kNow, text});
    ASSERT_EQ(parsed.code, 0) << phrase << parsed.err.toStdString();
    // parse must leave the database untouched, so the list printed before and after it must be
    // identical.
    EXPECT_EQ(Cli({"list"}).out, before) << "parse stores nothing: " << phrase;

    // parse prints all options on one line separated by blanks; this split works only while no
    // printed option value itself contains a space.
    const CliRun byOptions =
        Cli(QStringList{"add"} + parsed.out.trimmed().split(u' ', Qt::SkipEmptyParts));
    ASSERT_EQ(byOptions.code, 0) << phrase << byOptions.err.toStdString();
    const CliRun byText = Cli({"add", "--text", text, "--now", kNow});
    ASSERT_EQ(byText.code, 0) << phrase << byText.err.toStdString();

    const ReminderRecord a = Load(byOptions.out.trimmed().toInt());
    const ReminderRecord b = Load(byText.out.trimmed().toInt());
    EXPECT_EQ(FormatDateTime(a.ksdate), FormatDateTime(b.ksdate)) << phrase;
    // Only the text-added record's end is compared with its own start: an add --text reminder is
    // expected to end where it starts.
    EXPECT_EQ(FormatDateTime(b.jsdate), FormatDateTime(b.ksdate)) << phrase;
    EXPECT_EQ(a.txfs, b.txfs) << phrase;
    EXPECT_EQ(a.cfsj, b.cfsj) << phrase;
    EXPECT_EQ(a.cfdw, b.cfdw) << phrase;
    EXPECT_EQ(a.tqsj, b.tqsj) << phrase;
    EXPECT_EQ(a.txgl, b.txgl) << phrase;
    EXPECT_EQ(a.jjgz, b.jjgz) << phrase;
    EXPECT_EQ(a.nltx, b.nltx) << phrase;
    EXPECT_EQ(a.nlsj, b.nlsj) << phrase;
    EXPECT_EQ(a.txnr, b.txnr) << phrase;
    EXPECT_EQ(a.txbt, b.txbt) << phrase;
    EXPECT_FALSE(b.txnr.isEmpty()) << phrase;
  }
  // The dentist phrase is first in the table and each phrase adds two rows, by options and then by
  // text, so id 2 is its add --text copy. Two days after Monday 2026-03-02 at 15:30 gives
  // 2026-03-04 15:30 with a 60-minute advance.
  const ReminderRecord dentist = Load(2);
  EXPECT_EQ(FormatDateTime(dentist.ksdate), QStringLiteral("2026-03-04 15:30:00"));
  EXPECT_EQ(dentist.tqsj, 60);
  EXPECT_EQ(dentist.txnr, QStringLiteral("看牙医"));
}

// Each message is matched as a substring of stderr, so it names the reason and the offending
// fragment without pinning the full wording.
TEST_F(QuickAddCliTest, WhatIsNotUnderstoodIsRefusedAndNothingIsStored) {
  const struct {
    QStringList args;
    const char *message;
  } cases[] = {
      {{"add", "--text", "开会", "--now", kNow}, "没有看懂时间：开会"},
      {{"parse", "--now", kNow, "明天下午3点"}, "没有提醒内容"},
      {{"add", "--text", "2月30日交报告"}, "日期不存在：2月30日"},
      {{"parse", "25点开会"}, "时间不存在：25点"},
      {{"add", "--text", "明天开会", "--mode", "daily"}, "either --text or --mode"},
      {{"add", "--text", "明天开会", "--now", "2026-02-30 10:00:00"}, "invalid --now value"},
      {{"add", "--date", "2026-03-03", "--content", "x", "--now", kNow}, "--now goes with --text"},
      {{"parse"}, "usage: parse"},
  };
  for (const auto &c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.code, 2) << c.args.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message)))
        << c.args.join(u' ').toStdString() << ": " << run.err.toStdString();
  }
  // Every case exits before storing anything, so after the whole table the list output is empty.
  EXPECT_EQ(Cli({"list"}).out.trimmed(), QString());
}

}  // namespace
}  // namespace quellora
