#include "reminderui/QuickAddPreview.h"

#include "lunar/Festivals.h"

#include <QStringList>

namespace quellora {
namespace {

constexpr int kFiringsShown = 3;

// "周二" for a moment on a Tuesday.
QString WeekdayOfMoment(DateTime at) { return QStringLiteral("周") + WeekdayName(at.Weekday()); }

// "15:00", or "15:00:20" when the seconds are not whole minutes.
QString ClockText(DateTime at) {
  const QString text = FormatDateTime(at, DateTimeFormat::Time);
  return at.Second() == 0 ? text.left(5) : text;
}

QString DateText(const ReminderRecord &r, const LunarCalendar &lunar) {
  QString text = FormatDateTime(r.ksdate, DateTimeFormat::Date) + QStringLiteral("（") +
                 WeekdayOfMoment(r.ksdate);
  if (r.IsLunar()) {
    const auto date = lunar.ToLunar({r.ksdate.Year(), r.ksdate.Month(), r.ksdate.Day()});
    if (date) {
      text += QStringLiteral("，农历") + LunarMonthText(date->month, date->leap) +
              LunarDayName(date->day);
    }
  }
  return text + QStringLiteral("）");
}

QString ModeWords(const ReminderRecord &r) {
  QString text = ModeText(r.txfs);
  QStringList notes;
  if (r.txfs == ReminderMode::Loop) {
    notes << QStringLiteral("每%1%2").arg(r.cfsj).arg(UnitText(r.cfdw));
  }
  const std::uint8_t skipped = WeekdayFilterMask(r.txgl);
  if (skipped != 0) {
    QStringList days;
    for (int weekday : {2, 3, 4, 5, 6, 7, 1}) {
      if (WeekdayFiltered(skipped, weekday)) days << QStringLiteral("周") + WeekdayName(weekday);
    }
    notes << days.join(QStringLiteral("、")) + QStringLiteral("不提醒");
  }
  const WorkdayRule rule = EffectiveWorkdayRule(r.jjgz, r.txfs);
  if (rule != WorkdayRule::None) notes << WorkdayRuleText(rule);
  if (!notes.isEmpty())
    text += QStringLiteral("（") + notes.join(QStringLiteral("，")) + QStringLiteral("）");
  return text;
}

QString AdvanceWords(int minutes) {
  if (minutes % 1440 == 0) return QStringLiteral("%1天").arg(minutes / 1440);
  if (minutes % 60 == 0) return QStringLiteral("%1小时").arg(minutes / 60);
  return QStringLiteral("%1分钟").arg(minutes);
}

// A firing as short as it can be said on one line with two others: the year only when it is
// not the year of the reading.
QString FiringText(DateTime at, DateTime now) {
  const QString day = at.Year() == now.Year() ? FormatDateTime(at, DateTimeFormat::Date).mid(5)
                                              : FormatDateTime(at, DateTimeFormat::Date);
  return QStringLiteral("%1 %2 %3").arg(day, WeekdayOfMoment(at), ClockText(at));
}

// Three lines: when and how, then what, then the firings.
QString DescribeQuickAdd(const ReminderRecord &r, DateTime now, DayCalendars calendars) {
  const QString when = QStringLiteral("日期：%1  时间：%2  方式：%3")
                           .arg(DateText(r, calendars.lunar), ClockText(r.ksdate), ModeWords(r));
  QString what = QStringLiteral("内容：") + r.txnr;
  if (r.tqsj > 0) what = QStringLiteral("提前：%1  ").arg(AdvanceWords(r.tqsj)) + what;
  QStringList firings;
  // From the second after the reading: the check of this very second may be over already.
  for (const qint64 second : NextFirings(r, now.TotalSeconds() + 1, kFiringsShown, calendars)) {
    firings << FiringText(DateTime::FromTotalSeconds(second), now);
  }
  const QString next =
      firings.isEmpty() ? QStringLiteral("不会再提醒") : firings.join(QStringLiteral("；"));
  return QStringList{when, what, QStringLiteral("提醒时刻：") + next}.join(QLatin1Char('\n'));
}

}  // namespace

QuickAddPreview PreviewQuickAdd(const QString &line, DateTime now, DayCalendars calendars) {
  if (line.trimmed().isEmpty()) return {};
  const QuickAddResult parsed = ParseQuickAdd(line, now, calendars.lunar);
  if (!parsed.record) return {false, parsed.error};
  return {true, DescribeQuickAdd(*parsed.record, now, calendars)};
}

}  // namespace quellora
