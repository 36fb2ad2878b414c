#include "reminders/WorkdayNotice.h"

#include "workdays/WorkCalendar.h"

namespace quellora {

QString NoticeDayText(DateTime now) {
  return QStringLiteral("%1-%2-%3")
      .arg(now.Year(), 4, 10, QLatin1Char('0'))
      .arg(now.Month(), 2, 10, QLatin1Char('0'))
      .arg(now.Day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> MissingTableNotice(DateTime now, const WorkCalendar &workdays,
                                          const WorkdayNoticeState &state) {
  const int nextYear = now.Year() + 1;
  if (now.Month() != 12 || state.remindersWithRules <= 0 || workdays.HasTable(nextYear) ||
      nextYear > kLastHolidayYear || state.lastShownDay == NoticeDayText(now)) {
    return std::nullopt;
  }
  return QStringLiteral(
             "%1 年的节假日安排还没有加入本程序。\n"
             "有 %2 条提醒按节假日安排提醒；在加入之前，%1 年将暂按周一至周五上班、周六和周日"
             "休息来推算，放假和调休上班都不会被考虑。\n"
             "国务院公布 %1 年的安排后，请在“设置”页点“导入节假日…”选择节假日表文件，"
             "或运行 quellora-cli workday --import 文件。本程序不会自行联网下载。")
      .arg(nextYear)
      .arg(state.remindersWithRules);
}

}  // namespace quellora
