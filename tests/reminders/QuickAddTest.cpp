/*
 * Parses Chinese quick-add phrases against a fixed Monday-morning moment and checks each result
 * three ways. It checks the content text, that the validator finds no problem, and the first few
 * moments NextFirings would fire it. A parameterized suite groups phrases by kind: times of day,
 * days, relative spans, repeats, advances and content cleanup. A separate test derives the
 * expected days of lunar repeats from the same calendar instead of hard-coding them. A last test
 * checks that unreadable or impossible phrases yield no record and a message naming the bad part.
 */
#include "TestCalendars.h"
#include "TestDates.h"
#include "lunar/LunarCalendar.h"
#include "reminders/QuickAdd.h"
#include "reminders/ReminderValidator.h"
#include "reminders/Schedule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace quellora {
namespace {

using test::At;
using Strings = std::vector<std::string>;

// Said on a Monday morning.
constexpr char kNow[] = "2026-03-02 10:00:00";

// One calendar, built on first use and kept for the whole run, so the parser, the validator and
// the expected-day lookups all share the same instance.
const LunarCalendar &Calendar() {
  static const LunarCalendar calendar;
  return calendar;
}

// The first `count` seconds at which the periodic check fires the record, within three years of
// `from`, each check moving the record on as the program does.
Strings FiringsOf(const ReminderRecord &record, const char *from, int count) {
  // Each firing second is turned back into a DateTime and formatted, so a failed comparison prints
  // readable moments rather than raw second counts.
  Strings fired;
  for (const qint64 second :
       NextFirings(record, At(from).TotalSeconds(), count, CalendarsOf(Calendar()))) {
    fired.push_back(FormatDateTime(DateTime::FromTotalSeconds(second)).toStdString());
  }
  return fired;
}

// The Gregorian day of a lunar day at a time, as the firings print it.
std::string Solar(int year, int month, int day, const char *time, bool leap = false) {
  // ToSolar gives an empty optional for a lunar date that does not exist, such as a doubled month
  // a year lacks; the sentinel text then cannot match any firing, so such a case fails visibly.
  const auto solar = Calendar().ToSolar(LunarDate{year, month, day, leap});
  if (!solar) return "no such day";
  // 40 bytes hold the ten-character date, a space and an eight-character time like 09:00:00 with
  // room to spare, and snprintf cuts off rather than overruns a longer time.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %s", solar->year, solar->month, solar->day,
                time);
  return buffer;
}

struct Phrase {
  const char *text;
  const char *content;
  Strings firings;  // the first firings from kNow on
};

class QuickAddPhrases : public ::testing::TestWithParam<Phrase> {};

TEST_P(QuickAddPhrases, FireWhereTheUserMeansThem) {
  const Phrase &p = GetParam();
  // The moment of speaking is passed in explicitly, so words such as tomorrow or next week resolve
  // from kNow, Monday 2026-03-02 10:00.
  const QuickAddResult result = ParseQuickAdd(QString::fromUtf8(p.text), At(kNow), Calendar());
  ASSERT_TRUE(result.record) << p.text << ": " << result.error.toStdString();
  const ReminderRecord &r = *result.record;
  EXPECT_EQ(r.txnr.toStdString(), p.content) << p.text;
  // A quick-add record's title is expected to be the same text as its content.
  EXPECT_EQ(r.txbt, r.txnr) << p.text;
  const auto problem = CheckReminder(r, Calendar());
  // gtest evaluates the streamed message only when the expectation fails, that is when problem
  // holds a value, so *problem is never dereferenced while it is empty.
  EXPECT_FALSE(problem) << p.text << ": " << ReminderProblemText(*problem).toStdString();
  EXPECT_EQ(FiringsOf(r, kNow, static_cast<int>(p.firings.size())), p.firings) << p.text;
}

// A time already past today moves to tomorrow: 7点 said at 10:00 gives 2026-03-03 07:00. A later
// time stays today, and noon 1点 reads as 13:00.
INSTANTIATE_TEST_SUITE_P(
    Times, QuickAddPhrases,
    ::testing::Values(Phrase{"7点起床", "起床", {"2026-03-03 07:00:00"}},
                      Phrase{"19点吃饭", "吃饭", {"2026-03-02 19:00:00"}},
                      Phrase{"下午3:15开会", "开会", {"2026-03-02 15:15:00"}},
                      Phrase{"中午12点吃饭", "吃饭", {"2026-03-02 12:00:00"}},
                      Phrase{"中午1点午休", "午休", {"2026-03-02 13:00:00"}},
                      Phrase{"晚上八点一刻看电视", "看电视", {"2026-03-02 20:15:00"}},
                      Phrase{"傍晚6点三刻散步", "散步", {"2026-03-02 18:45:00"}},
                      Phrase{"凌晨两点半收衣服", "收衣服", {"2026-03-03 02:30:00"}},
                      Phrase{"十点二十分交报告", "交报告", {"2026-03-02 10:20:00"}},
                      Phrase{"二十三点零五分睡觉", "睡觉", {"2026-03-02 23:05:00"}},
                      Phrase{"下午3点两个人开会", "两个人开会", {"2026-03-02 15:00:00"}}));

// With no time given, the day fires at 09:00. 周一11点 on Monday at 10:00 is still ahead today. 星期一9点
// is already past, so it goes to the next Monday, 03-09. 3月1号 has passed this year and goes to
// 2027, and 1号 falls into the next month.
INSTANTIATE_TEST_SUITE_P(
    Days, QuickAddPhrases,
    ::testing::Values(Phrase{"明天早上7点跑步", "跑步", {"2026-03-03 07:00:00"}},
                      Phrase{"今晚8点看书", "看书", {"2026-03-02 20:00:00"}},
                      Phrase{"明晚9点打电话", "打电话", {"2026-03-03 21:00:00"}},
                      Phrase{"明早6点半晨练", "晨练", {"2026-03-03 06:30:00"}},
                      Phrase{"大后天交房租", "交房租", {"2026-03-05 09:00:00"}},
                      Phrase{"周一11点开会", "开会", {"2026-03-02 11:00:00"}},
                      Phrase{"星期一9点开会", "开会", {"2026-03-09 09:00:00"}},
                      Phrase{"星期天打球", "打球", {"2026-03-08 09:00:00"}},
                      Phrase{"礼拜三取快递", "取快递", {"2026-03-04 09:00:00"}},
                      Phrase{"下周三开会", "开会", {"2026-03-11 09:00:00"}},
                      Phrase{"下周日爬山", "爬山", {"2026-03-15 09:00:00"}},
                      Phrase{"3月5日体检", "体检", {"2026-03-05 09:00:00"}},
                      Phrase{"3月1号交材料", "交材料", {"2027-03-01 09:00:00"}},
                      Phrase{"15号交水费", "交水费", {"2026-03-15 09:00:00"}},
                      Phrase{"1号交电费", "交电费", {"2026-04-01 09:00:00"}},
                      Phrase{"下个月5号还信用卡", "还信用卡", {"2026-04-05 09:00:00"}},
                      Phrase{"2027年1月2日下午4点续费", "续费", {"2027-01-02 16:00:00"}}));

// Relative spans count from kNow itself and keep its time of day, so three days later is
// 2026-03-05 10:00, not 09:00.
INSTANTIATE_TEST_SUITE_P(
    Relative, QuickAddPhrases,
    ::testing::Values(Phrase{"30分钟后提醒我关火", "关火", {"2026-03-02 10:30:00"}},
                      Phrase{"半小时后出门", "出门", {"2026-03-02 10:30:00"}},
                      Phrase{"两小时后收快递", "收快递", {"2026-03-02 12:00:00"}},
                      Phrase{"3天后开会", "开会", {"2026-03-05 10:00:00"}}));

// Repeats list several consecutive firings. The daily 8点 repeat starts tomorrow because 08:00
// today is past. The monthly 31st falls on April 30 in a 30-day month and returns to the 31st in
// May. Interval repeats count from kNow, so every 15 minutes gives 10:15, 10:30 and 10:45.
INSTANTIATE_TEST_SUITE_P(
    Repeats, QuickAddPhrases,
    ::testing::Values(
        Phrase{"每天8点吃药",
               "吃药",
               {"2026-03-03 08:00:00", "2026-03-04 08:00:00", "2026-03-05 08:00:00"}},
        Phrase{"每日晚上10点记账", "记账", {"2026-03-02 22:00:00", "2026-03-03 22:00:00"}},
        Phrase{"每周三下午3点例会",
               "例会",
               {"2026-03-04 15:00:00", "2026-03-11 15:00:00", "2026-03-18 15:00:00"}},
        Phrase{"每周一、三、五跑步",
               "跑步",
               {"2026-03-04 09:00:00", "2026-03-06 09:00:00", "2026-03-09 09:00:00"}},
        Phrase{"每周二到周四值班",
               "值班",
               {"2026-03-03 09:00:00", "2026-03-04 09:00:00", "2026-03-05 09:00:00",
                "2026-03-10 09:00:00"}},
        Phrase{"每周末爬山",
               "爬山",
               {"2026-03-07 09:00:00", "2026-03-08 09:00:00", "2026-03-14 09:00:00"}},
        Phrase{"每个工作日9点打卡",
               "打卡",
               {"2026-03-03 09:00:00", "2026-03-04 09:00:00", "2026-03-05 09:00:00",
                "2026-03-06 09:00:00", "2026-03-09 09:00:00"}},
        Phrase{"每月15号交房租",
               "交房租",
               {"2026-03-15 09:00:00", "2026-04-15 09:00:00", "2026-05-15 09:00:00"}},
        Phrase{"每月31日对账",
               "对账",
               {"2026-03-31 09:00:00", "2026-04-30 09:00:00", "2026-05-31 09:00:00"}},
        Phrase{"每年3月8日买花", "买花", {"2026-03-08 09:00:00", "2027-03-08 09:00:00"}},
        Phrase{"每隔15分钟喝水",
               "喝水",
               {"2026-03-02 10:15:00", "2026-03-02 10:30:00", "2026-03-02 10:45:00"}},
        Phrase{"每隔2小时活动一下",
               "活动一下",
               {"2026-03-02 12:00:00", "2026-03-02 14:00:00", "2026-03-02 16:00:00"}}));

// An advance adds an earlier firing before the due one: 15:30 with one hour ahead fires at 14:30
// and again at 15:30. Cases listing a single firing ask NextFirings for only one.
INSTANTIATE_TEST_SUITE_P(
    Advance, QuickAddPhrases,
    ::testing::Values(Phrase{"后天下午3点半看牙医，提前1小时",
                             "看牙医",
                             {"2026-03-04 14:30:00", "2026-03-04 15:30:00"}},
                      Phrase{"明天10点开会，提前30分钟提醒", "开会", {"2026-03-03 09:30:00"}},
                      Phrase{"3月10日交税提前2天", "交税", {"2026-03-08 09:00:00"}}));

// Lead-in words, blanks and trailing punctuation are dropped from the content, while a count
// inside it (买3个苹果) stays. A clause after the advance is joined to the content with a comma.
INSTANTIATE_TEST_SUITE_P(
    Content, QuickAddPhrases,
    ::testing::Values(Phrase{"记得明天带伞", "带伞", {"2026-03-03 09:00:00"}},
                      Phrase{"提醒我明天下午3点开会", "开会", {"2026-03-03 15:00:00"}},
                      Phrase{"  明天 上午10点，开会。 ", "开会", {"2026-03-03 10:00:00"}},
                      Phrase{"明天买3个苹果", "买3个苹果", {"2026-03-03 09:00:00"}},
                      Phrase{"明天9点打卡，提前10分钟，交周报",
                             "打卡，交周报",
                             {"2026-03-03 08:50:00", "2026-03-03 09:00:00"}}));

// Lunar repeats, checked against the calendar rather than hard-coded days.
TEST(QuickAdd, LunarRepeatsFireOnTheirLunarDays) {
  struct Case {
    const char *text;
    Strings firings;
  };
  // The expected lists show that at kNow the first day of lunar month 1 is already past while its
  // fifteenth is still ahead. The monthly 初一 repeat therefore starts in month 2, and the yearly
  // New Year's day goes to 2027.
  const Case cases[] = {
      {"每年农历八月十五赏月", {Solar(2026, 8, 15, "09:00:00"), Solar(2027, 8, 15, "09:00:00")}},
      {"每年腊月廿三晚上8点祭灶", {Solar(2026, 12, 23, "20:00:00")}},
      {"每年正月初一拜年", {Solar(2027, 1, 1, "09:00:00")}},
      {"每月初一上香", {Solar(2026, 2, 1, "09:00:00"), Solar(2026, 3, 1, "09:00:00")}},
      {"每月农历十五祭拜", {Solar(2026, 1, 15, "09:00:00"), Solar(2026, 2, 15, "09:00:00")}},
  };
  // The next doubled month after now, named as a leap month.
  int leapYear = 2026;
  while (Calendar().LeapMonth(leapYear) == 0) ++leapYear;
  // LeapMonth returns 0 for a year without a doubled month, so the loop stops at the first year
  // from 2026 that has one. The phrase is then built with that month's number in Arabic digits.
  const int leapMonth = Calendar().LeapMonth(leapYear);
  const std::string leapText = "每年闰" + std::to_string(leapMonth) + "月初二还愿";
  // leap is true, so the expected day lies in the doubled month, not in the ordinary month of the
  // same number.
  const Case leap{leapText.c_str(), {Solar(leapYear, leapMonth, 2, "09:00:00", true)}};
  // The leap case is appended at run time because its text depends on the calendar; its c_str
  // pointer stays valid because leapText lives until the end of this test.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(leap);
  for (const Case &c : all) {
    const QuickAddResult result = ParseQuickAdd(QString::fromUtf8(c.text), At(kNow), Calendar());
    ASSERT_TRUE(result.record) << c.text << ": " << result.error.toStdString();
    // IsLunar confirms that the parser chose a lunar rule rather than a Gregorian one that happens
    // to match this year's days.
    EXPECT_TRUE(result.record->IsLunar()) << c.text;
    EXPECT_FALSE(CheckReminder(*result.record, Calendar())) << c.text;
    EXPECT_EQ(FiringsOf(*result.record, kNow, static_cast<int>(c.firings.size())), c.firings)
        << c.text;
  }
}

TEST(QuickAdd, RefusesWhatItCannotReadAndNamesIt) {
  // The message quotes the offending fragment when one can be isolated, as with 25点, 3点70分 or 32号.
  // It quotes the whole phrase when only the combination fails, as for the 31st of next month,
  // April, which has 30 days.
  const std::pair<const char *, const char *> cases[] = {
      {"开会", "没有看懂时间：开会"},
      {"明天下午3点", "没有提醒内容"},
      {"2月30日交报告", "日期不存在：2月30日"},
      {"25点开会", "时间不存在：25点"},
      {"明天3点70分开会", "时间不存在：3点70分"},
      {"下个月31号交报告", "日期不存在：下个月31号交报告"},
      {"每月32号交报告", "日期不存在：32号"},
      // No fourth month is doubled within the years the program keeps.
      {"每年闰四月初八拜佛", "日期不存在：每年闰四月初八拜佛"},
  };
  for (const auto &[text, message] : cases) {
    const QuickAddResult result = ParseQuickAdd(QString::fromUtf8(text), At(kNow), Calendar());
    EXPECT_FALSE(result.record) << text;
    EXPECT_EQ(result.error.toStdString(), message) << text;
  }
}

}  // namespace
}  // namespace quellora
