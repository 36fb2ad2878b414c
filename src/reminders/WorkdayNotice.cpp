/*
 * Words the December notice that next year's holiday table is missing, or gives nothing;
 * NoticeDayText makes the day text compared with the stored day of the last notice, which keeps it
 * to once a day.
 */
#include "reminders/WorkdayNotice.h"

#include "workdays/WorkCalendar.h"

namespace quellora {

QString NoticeDayText(DateTime now) { return FormatDateTime(now, DateTimeFormat::Date); }

std::optional<QString> MissingTableNotice(DateTime now, const WorkCalendar &workdays,
                                          const WorkdayNoticeState &state) {
  const int nextYear = now.Year() + 1;
  // Each condition alone suppresses the notice: not December, no reminder with a rule, next year's
  // table present, a year beyond kLastHolidayYear, or already shown today.
  if (now.Month() != 12 || state.remindersWithRules <= 0 || workdays.HasTable(nextYear) ||
      nextYear > kLastHolidayYear || state.lastShownDay == NoticeDayText(now)) {
    return std::nullopt;
  }
  return QStringLiteral(
             "%1 年的节假日安排还没有加入本程序，本程序不会自行联网下载。\n"
             "有 %2 条提醒按节假日安排提醒，%1 年暂按周一至周五上班推算，不含放假和调休。\n"
             "国务院公布安排后，请在“设置”页点“导入节假日…”选择节假日表文件，\n"
             "或运行 quellora-cli workday --import 文件。")
      .arg(nextYear)
      .arg(state.remindersWithRules);
}

}  // namespace quellora
