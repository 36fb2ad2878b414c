/*
 * Turns one line of Chinese quick-add text into a reminder record. Recognise walks a Cursor over
 * the text and tries, in a fixed order, a repeat, an advance, a day word, a period word and a
 * number-led expression. Characters that none of these take go into the content, and the first
 * error stops the walk. ParseQuickAdd then requires a named moment and some content. It fills the
 * mode and first moment through SetRepeat (and SetLunar for lunar dates), a relative offset, or
 * OnceMoment. A recogniser that finds nothing leaves the cursor where it was, so the next one sees
 * the same text.
 */
#include "reminders/QuickAdd.h"

#include "common/CalendarYears.h"
#include "lunar/LunarCalendar.h"

#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>

namespace quellora {
namespace {

// 09:00. It is used when a day is named without a clock time; a relative count of days keeps the
// current time of day instead.
constexpr int kDefaultSecondOfDay = 9 * 3600;

// The part of the day a word names; it decides how an hour is read.
enum class Period { None, Morning, Noon, Afternoon };

// Fixed is a computed date (今天…大后天, or a full Y年M月D日). Weekday and NextWeekday come from 周X and
// 下周X, MonthDay from M月D日 without a year, DayOfMonth from D号, and NextMonthDay from 下个月D号.
enum class DayKind { None, Fixed, Weekday, NextWeekday, MonthDay, DayOfMonth, NextMonthDay };

// The repeat a 每… phrase named; SetRepeat maps each kind to a ReminderMode and a first moment.
enum class Repeat {
  None,
  Daily,
  Weekly,
  WeekdaySet,
  Workdays,
  Monthly,
  Yearly,
  LunarMonthly,
  LunarYearly,
  Loop
};

// What the recognisers found, before it is turned into a moment.
struct Found {
  DayKind day = DayKind::None;
  DateTime fixedDay;
  int month = 0, dayOfMonth = 0, weekday = 0;  // weekday 1 Sunday … 7 Saturday
  Period dayPeriod = Period::None;             // from 今晚, 明早
  Period period = Period::None;
  int hour = -1, minute = 0;
  // Set by N分钟后 or N小时后 (seconds) and by N天后 (days). Relative days keep the named clock time, or
  // else the current one.
  std::optional<qint64> relativeSeconds;
  std::optional<int> relativeDays;
  Repeat repeat = Repeat::None;
  std::uint8_t weekdays = 0;  // bits 1..7 of the days a weekday set fires on
  int repeatMonth = 0, repeatDay = 0;
  bool leap = false;
  int loopCount = 0;
  LoopUnit loopUnit = LoopUnit::Minutes;
  // Minutes before the moment, stored into tqsj.
  int advance = 0;
  QString content;
  // Set by a recogniser on an impossible value; Recognise stops as soon as it is non-empty.
  QString error;
};

// The text and the place the recognisers have reached.
class Cursor {
 public:
  // Holds a reference to the text, so the string must outlive the cursor.
  explicit Cursor(const QString &text) : text_(text) {}
  bool Done() const { return pos_ >= text_.size(); }
  // Answers a null QChar past the end, which DigitOf and the word tables never match.
  QChar Peek(qsizetype ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_.at(pos_ + ahead) : QChar();
  }
  bool At(QStringView word) const { return QStringView(text_).mid(pos_).startsWith(word); }
  bool Take(QStringView word) {
    if (!At(word)) return false;
    pos_ += word.size();
    return true;
  }
  // Expects !Done(); callers test Peek or At before calling it.
  QChar Next() { return text_.at(pos_++); }
  qsizetype Pos() const { return pos_; }
  void Reset(qsizetype pos) { pos_ = pos; }
  QString Since(qsizetype start) const { return text_.mid(start, pos_ - start); }

 private:
  const QString &text_;
  qsizetype pos_ = 0;
};

// Maps ASCII digits and the numerals 零…九, 〇 and 两 to 0–9. Anything else, including 十 and a null
// QChar, gives -1.
int DigitOf(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  static const QString kDigits = QStringLiteral("零一二三四五六七八九");
  const qsizetype at = kDigits.indexOf(c);
  if (at >= 0) return static_cast<int>(at);
  if (c == u'〇') return 0;
  if (c == u'两') return 2;
  return -1;
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number in digits ("23") or Chinese numerals ("二十三", "十", "两", "二〇二六").
std::optional<int> TakeNumber(Cursor &c) {
  const qsizetype start = c.Pos();
  if (IsAsciiDigit(c.Peek())) {
    int value = 0;
    for (int n = 0; IsAsciiDigit(c.Peek()); ++n) {
      // At most six digits, so 1234567 is given back whole rather than overflowing the int.
      if (n >= 6) return c.Reset(start), std::nullopt;
      value = value * 10 + DigitOf(c.Next());
    }
    return value;
  }
  QString run;
  while (DigitOf(c.Peek()) >= 0 || c.Peek() == u'十') run += c.Next();
  if (run.isEmpty()) return std::nullopt;
  const qsizetype ten = run.indexOf(u'十');
  // Without 十 the numerals are read digit by digit, as in 二〇二六 → 2026, and at most four are
  // accepted.
  if (ten < 0) {
    if (run.size() > 4) return c.Reset(start), std::nullopt;
    int value = 0;
    for (const QChar d : run) value = value * 10 + DigitOf(d);
    return value;
  }
  // Tens and units: at most one digit on either side of 十.
  if (ten > 1 || run.size() - ten > 2 || run.indexOf(u'十', ten + 1) >= 0) {
    return c.Reset(start), std::nullopt;
  }
  // A leading 十 means one ten: 十 → 10, 十五 → 15, 二十三 → 2*10+3.
  const int tens = ten == 0 ? 1 : DigitOf(run.at(0));
  const int units = run.size() - ten == 2 ? DigitOf(run.at(ten + 1)) : 0;
  return tens * 10 + units;
}

// 一 … 六, 日, 天 after 周/星期/礼拜, as 1 Sunday … 7 Saturday.
std::optional<int> TakeWeekday(Cursor &c) {
  static const QString kDays = QStringLiteral("日一二三四五六");
  // 天 and 日 both give Sunday; the position in the table plus one gives 一 → 2 … 六 → 7.
  if (c.Take(u"天")) return 1;
  const qsizetype at = kDays.indexOf(c.Peek());
  if (at < 0 || c.Done()) return std::nullopt;
  c.Next();
  return static_cast<int>(at) + 1;
}

bool TakeWeekWord(Cursor &c) { return c.Take(u"周") || c.Take(u"星期") || c.Take(u"礼拜"); }

// A lunar day: 初一 … 初十, 十一 … 二十, 廿一 … 廿九, 三十 (or digits), an optional 日/号 after it.
std::optional<int> TakeLunarDay(Cursor &c, bool *marked) {
  const qsizetype start = c.Pos();
  std::optional<int> day;
  if (c.Take(u"初")) {
    *marked = true;
    day = TakeNumber(c);
    // 初 takes only 1–10, so 初十一 is refused and the cursor goes back.
    if (day && *day > 10) day.reset();
  } else if (c.Take(u"廿")) {
    *marked = true;
    const int units = DigitOf(c.Peek());
    // After 廿 only a single Chinese numeral 1–9 is taken (廿三 → 23); an ASCII digit there is not
    // accepted.
    if (units >= 1 && units <= 9 && !IsAsciiDigit(c.Peek())) {
      c.Next();
      day = 20 + units;
    }
  } else {
    day = TakeNumber(c);
  }
  if (!day) return c.Reset(start), std::nullopt;
  // Takes one trailing 日, or else one 号.
  if (!c.Take(u"日")) c.Take(u"号");
  return day;
}

// A lunar month: 正月, 冬月, 腊月, M月, 闰M月.
std::optional<int> TakeLunarMonth(Cursor &c, bool *leap) {
  const qsizetype start = c.Pos();
  if (c.Take(u"正月")) return 1;
  if (c.Take(u"冬月")) return 11;
  if (c.Take(u"腊月")) return 12;
  *leap = c.Take(u"闰");
  if (*leap && c.Take(u"正月")) return 1;
  const auto month = TakeNumber(c);
  if (month && c.Take(u"月")) return *month;
  *leap = false;
  c.Reset(start);
  return std::nullopt;
}

// Uses the leap year 2000, so 2月29日 passes for a date without a year.
bool BadMonthDay(int month, int day) {
  return month < 1 || month > 12 || day < 1 || day > DaysInMonth(2000, month);
}

// 每年…: Gregorian M月D日, or a lunar month and day (农历, a month name, 初X/廿X).
bool TakeYearly(Cursor &c, Found &f) {
  const qsizetype start = c.Pos();
  const bool lunar = c.Take(u"农历");
  bool leap = false, marked = false;
  const auto month = TakeLunarMonth(c, &leap);
  const auto day = month ? TakeLunarDay(c, &marked) : std::nullopt;
  if (!day) return c.Reset(start), false;
  // The text consumed is searched for the month names; with 农历, 闰 or 初/廿 this makes the date
  // lunar. For example 每年腊月初八 gives LunarYearly month 12 day 8, and 每年3月5日 gives Yearly.
  const bool named = c.Since(start).contains(u'正') || c.Since(start).contains(u'冬') ||
                     c.Since(start).contains(u'腊');
  f.repeatMonth = *month;
  f.repeatDay = *day;
  f.leap = leap;
  if (lunar || leap || marked || named) {
    f.repeat = Repeat::LunarYearly;
    if (*month > 12 || *day < 1 || *day > 30)
      f.error = QStringLiteral("日期不存在：") + c.Since(start);
    return true;
  }
  f.repeat = Repeat::Yearly;
  if (BadMonthDay(*month, *day)) f.error = QStringLiteral("日期不存在：") + c.Since(start);
  return true;
}

// 每月…: 农历 or 初X/廿X for a lunar day, else D号/D日.
bool TakeMonthly(Cursor &c, Found &f) {
  // 每月15号 gives Monthly day 15; 每月初一 or 每月农历15 gives LunarMonthly.
  const qsizetype start = c.Pos();
  const bool lunar = c.Take(u"农历");
  bool marked = false;
  const auto day = TakeLunarDay(c, &marked);
  if (!day) return c.Reset(start), false;
  f.repeatDay = *day;
  if (lunar || marked) {
    f.repeat = Repeat::LunarMonthly;
    if (*day < 1 || *day > 30) f.error = QStringLiteral("日期不存在：农历") + QString::number(*day);
    return true;
  }
  f.repeat = Repeat::Monthly;
  if (*day < 1 || *day > 31) f.error = QStringLiteral("日期不存在：") + c.Since(start);
  return true;
}

// 每周X, 每周X、Y…, 每周X到周Y, 每周末.
bool TakeWeekly(Cursor &c, Found &f) {
  // 周末 sets the bits of Sunday (1) and Saturday (7).
  if (c.Take(u"末")) {
    f.repeat = Repeat::WeekdaySet;
    f.weekdays = (1u << 1) | (1u << 7);
    return true;
  }
  const auto first = TakeWeekday(c);
  if (!first) return false;
  f.repeat = Repeat::Weekly;
  f.weekday = *first;
  std::uint8_t days = 1u << *first;
  const qsizetype afterFirst = c.Pos();
  // A range such as 周一到周五 fills every day between its ends. If no weekday follows 到/至, the cursor
  // goes back so that word stays for the content.
  if (c.Take(u"到") || c.Take(u"至")) {
    TakeWeekWord(c);
    if (const auto last = TakeWeekday(c)) {
      // Monday-first order: Sunday closes the week.
      const auto order = [](int w) { return (w + 5) % 7; };
      for (int w = 1; w <= 7; ++w) {
        if (order(w) >= order(*first) && order(w) <= order(*last)) days |= 1u << w;
      }
    } else {
      c.Reset(afterFirst);
    }
  }
  // Days listed with 、, 和 or commas add their bits. A separator not followed by a weekday is given
  // back and ends the list.
  while (c.At(u"、") || c.At(u"和") || c.At(u",") || c.At(u"，")) {
    const qsizetype before = c.Pos();
    c.Next();
    TakeWeekWord(c);
    const auto more = TakeWeekday(c);
    if (!more) {
      c.Reset(before);
      break;
    }
    days |= 1u << *more;
  }
  // A single day stays Weekly; any extra bit turns it into a WeekdaySet.
  if (days != (1u << *first)) {
    f.repeat = Repeat::WeekdaySet;
    f.weekdays = days;
  }
  return true;
}

// 每隔N分钟/小时: a loop.
bool TakeLoop(Cursor &c, Found &f) {
  // 每隔30分钟 gives a Loop of 30 minutes, and 每隔2个小时 one of 2 hours. A count of 0 is an error, and a
  // number without a unit is given back.
  const qsizetype start = c.Pos();
  const auto count = TakeNumber(c);
  if (!count) return false;
  c.Take(u"个");
  if (c.Take(u"分钟") || c.Take(u"分")) {
    f.loopUnit = LoopUnit::Minutes;
  } else if (c.Take(u"小时") || c.Take(u"钟头")) {
    f.loopUnit = LoopUnit::Hours;
  } else {
    return c.Reset(start), false;
  }
  f.repeat = Repeat::Loop;
  f.loopCount = *count;
  if (*count < 1) f.error = QStringLiteral("没有看懂间隔：") + c.Since(start);
  return true;
}

bool TakeRepeat(Cursor &c, Found &f) {
  const qsizetype start = c.Pos();
  if (!c.Take(u"每")) return false;
  bool taken = false;
  if (c.Take(u"隔")) {
    taken = TakeLoop(c, f);
  } else if (c.Take(u"天") || c.Take(u"日")) {
    f.repeat = Repeat::Daily;
    taken = true;
  } else if (c.Take(u"个工作日") || c.Take(u"工作日")) {
    f.repeat = Repeat::Workdays;
    taken = true;
  } else if (TakeWeekWord(c)) {
    taken = TakeWeekly(c, f);
  } else if (c.Take(u"个月") || c.Take(u"月")) {
    taken = TakeMonthly(c, f);
  } else if (c.Take(u"年")) {
    taken = TakeYearly(c, f);
  }
  // When the rest is not understood, the cursor returns to before 每, which then goes into the
  // content.
  if (!taken) c.Reset(start);
  return taken;
}

// 提前N分钟/小时/天, with an optional 提醒 after it.
bool TakeAdvance(Cursor &c, Found &f) {
  const qsizetype start = c.Pos();
  if (!c.Take(u"提前")) return false;
  // 半小时 is marked with -1, which TakeNumber never answers, and becomes 30 minutes.
  const auto count = c.Take(u"半小时") ? std::optional<int>(-1) : TakeNumber(c);
  if (!count) return c.Reset(start), false;
  if (*count == -1) {
    f.advance = 30;
  } else {
    // Units turn into minutes: 提前2小时 → 120 and 提前1天 → 1440. A number without a unit is given back
    // with 提前.
    c.Take(u"个");
    if (c.Take(u"分钟") || c.Take(u"分")) {
      f.advance = *count;
    } else if (c.Take(u"小时") || c.Take(u"钟头")) {
      f.advance = *count * 60;
    } else if (c.Take(u"天")) {
      f.advance = *count * 1440;
    } else {
      return c.Reset(start), false;
    }
  }
  c.Take(u"提醒");
  return true;
}

// Morning words leave an hour as read. 中午 and the afternoon and evening words move small hours
// into the afternoon in HourIn.
bool TakePeriod(Cursor &c, Found &f) {
  static const std::array<std::pair<const char16_t *, Period>, 8> kWords{{
      {u"凌晨", Period::Morning},
      {u"早上", Period::Morning},
      {u"早晨", Period::Morning},
      {u"上午", Period::Morning},
      {u"中午", Period::Noon},
      {u"下午", Period::Afternoon},
      {u"傍晚", Period::Afternoon},
      {u"晚上", Period::Afternoon},
  }};
  for (const auto &[word, period] : kWords) {
    if (c.Take(word)) {
      f.period = period;
      return true;
    }
  }
  return false;
}

// The day words that need no number.
bool TakeDayWord(Cursor &c, Found &f, DateTime today) {
  // 大后天 is tried before 后天; otherwise 大 would fall into the content and 后天 would then match at the
  // next position.
  static const std::array<std::tuple<const char16_t *, int, Period>, 7> kWords{{
      {u"大后天", 3, Period::None},
      {u"后天", 2, Period::None},
      {u"明天", 1, Period::None},
      {u"今天", 0, Period::None},
      {u"今晚", 0, Period::Afternoon},
      {u"明晚", 1, Period::Afternoon},
      {u"明早", 1, Period::Morning},
  }};
  for (const auto &[word, days, period] : kWords) {
    if (c.Take(word)) {
      f.day = DayKind::Fixed;
      f.fixedDay = today.AddDays(days);
      f.dayPeriod = period;
      return true;
    }
  }
  // 下 is taken first and given back on failure: 周三 gives Weekday and 下周三 gives NextWeekday. 下个月5号
  // gives NextMonthDay.
  const qsizetype start = c.Pos();
  const bool next = c.Take(u"下");
  if (c.Take(u"个月")) {
    const auto day = TakeNumber(c);
    if (day && (c.Take(u"号") || c.Take(u"日"))) {
      f.day = DayKind::NextMonthDay;
      f.dayOfMonth = *day;
      return true;
    }
  } else if (TakeWeekWord(c)) {
    if (const auto weekday = TakeWeekday(c)) {
      f.day = next ? DayKind::NextWeekday : DayKind::Weekday;
      f.weekday = *weekday;
      return true;
    }
  }
  c.Reset(start);
  return false;
}

// X点, X点半, X点一刻/三刻, X点Y分, after the hour has been read.
void TakeClockRest(Cursor &c, Found &f, int hour, qsizetype start) {
  int minute = 0;
  if (c.Take(u"半")) {
    minute = 30;
  } else if (c.Take(u"一刻")) {
    minute = 15;
  } else if (c.Take(u"三刻")) {
    minute = 45;
  } else if (const qsizetype before = c.Pos(); const auto m = TakeNumber(c)) {
    // A bare Chinese number after the hour may start the content ("3点两个人"); digits or 分
    // make it the minute.
    if (c.Take(u"分") || IsAsciiDigit(c.Peek(before - c.Pos()))) {
      minute = *m;
    } else {
      c.Reset(before);
    }
  } else {
    // 3点钟 reads as minute 0.
    c.Take(u"钟");
  }
  f.hour = hour;
  f.minute = minute;
  // Hour 24 and above or minute 60 and above is an error; the recognised text is quoted in the
  // message.
  if (hour > 23 || minute > 59) f.error = QStringLiteral("时间不存在：") + c.Since(start);
}

// A relative time after its number: N分钟后, N小时后, N天后.
bool TakeRelative(Cursor &c, Found &f, int count) {
  // Takes an optional 个, then needs a unit and 后/以后; without them the cursor returns to just after
  // the number.
  const qsizetype back = c.Pos();
  c.Take(u"个");
  if ((c.Take(u"分钟") || c.Take(u"分")) && (c.Take(u"后") || c.Take(u"以后"))) {
    f.relativeSeconds = qint64{count} * 60;
  } else if ((c.Take(u"小时") || c.Take(u"钟头")) && (c.Take(u"后") || c.Take(u"以后"))) {
    f.relativeSeconds = qint64{count} * 3600;
  } else if (c.Take(u"天后") || c.Take(u"天以后")) {
    f.relativeDays = count;
  } else {
    c.Reset(back);
    return false;
  }
  return true;
}

// Everything that starts with a number: times, dates and relative times.
bool TakeNumbered(Cursor &c, Found &f) {
  // After the number, the order tried is a relative time, a clock time (点/时), H:MM, a day of the
  // month (号, or 日 not starting 日子), then Y年M月D日 or M月D日. If none fits, everything goes back and
  // the number becomes content.
  const qsizetype start = c.Pos();
  if (c.Take(u"半小时后") || c.Take(u"半个小时后")) {
    f.relativeSeconds = 1800;
    return true;
  }
  const auto first = TakeNumber(c);
  if (!first) return false;
  if (TakeRelative(c, f, *first)) return true;
  if (c.Take(u"点") || c.Take(u"时")) {
    TakeClockRest(c, f, *first, start);
    return true;
  }
  // A colon counts only when a digit follows it, so text like 3：开会 keeps its number as content.
  if ((c.At(u":") || c.At(u"：")) && IsAsciiDigit(c.Peek(1))) {
    c.Next();
    const auto minute = TakeNumber(c);
    f.hour = *first;
    f.minute = minute.value_or(0);
    if (f.hour > 23 || f.minute > 59) f.error = QStringLiteral("时间不存在：") + c.Since(start);
    return true;
  }
  if (c.Take(u"号") || (c.At(u"日") && !c.At(u"日子") && c.Take(u"日"))) {
    f.day = DayKind::DayOfMonth;
    f.dayOfMonth = *first;
    if (*first < 1 || *first > 31) f.error = QStringLiteral("日期不存在：") + c.Since(start);
    return true;
  }
  // 2026年5月1日 becomes a Fixed day checked against the days of that year's month. 5月1日 becomes a
  // MonthDay checked with BadMonthDay.
  int year = 0;
  std::optional<int> month = first;
  if (c.Take(u"年")) {
    year = *first;
    month = TakeNumber(c);
  }
  if (month && c.Take(u"月")) {
    const auto day = TakeNumber(c);
    if (day && (c.Take(u"日") || c.Take(u"号"))) {
      f.month = *month;
      f.dayOfMonth = *day;
      const bool bad =
          year > 0 ? (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(year, *month))
                   : BadMonthDay(*month, *day);
      if (bad) f.error = QStringLiteral("日期不存在：") + c.Since(start);
      if (year > 0) {
        f.day = DayKind::Fixed;
        if (!bad) f.fixedDay = DateTime::FromParts(year, *month, *day);
      } else {
        f.day = DayKind::MonthDay;
      }
      return true;
    }
  }
  c.Reset(start);
  return false;
}

// Each pass either consumes an expression or moves one character into the content, so the loop
// always advances. A later match overwrites fields set earlier, so of two clock times the last
// wins.
Found Recognise(const QString &text, DateTime today) {
  Found f;
  Cursor c(text);
  while (!c.Done() && f.error.isEmpty()) {
    if (TakeRepeat(c, f) || TakeAdvance(c, f) || TakeDayWord(c, f, today) || TakePeriod(c, f) ||
        TakeNumbered(c, f)) {
      continue;
    }
    f.content += c.Next();
  }
  return f;
}

// The content: what is left, trimmed of spaces and punctuation and of a leading 提醒我/提醒/记得.
QString ContentOf(QString text) {
  static const QString kTrim = QStringLiteral(" \t，。,.、；;！!：:");
  const auto trim = [&](const QString &s) {
    qsizetype a = 0, b = s.size();
    while (a < b && kTrim.contains(s.at(a))) ++a;
    while (b > a && kTrim.contains(s.at(b - 1))) --b;
    return s.mid(a, b - a);
  };
  // An expression taken out of the middle leaves the punctuation on both sides of it
  // ("打卡，提前10分钟，把周报…"): a run of punctuation keeps its first mark.
  QString joined;
  joined.reserve(text.size());
  for (const QChar ch : std::as_const(text)) {
    // Spaces and tabs are not marks, so they never collapse. 打卡，，把周报 keeps only the first comma.
    const bool mark = ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && kTrim.contains(ch);
    if (mark && !joined.isEmpty() && kTrim.contains(joined.back()) &&
        joined.back() != QLatin1Char(' '))
      continue;
    joined += ch;
  }
  text = trim(joined);
  // Only one lead word is removed. 提醒我 is tried before 提醒 so its 我 is not left behind.
  for (const char16_t *lead : {u"提醒我", u"提醒", u"记得"}) {
    if (text.startsWith(QStringView(lead))) {
      text = trim(text.mid(QStringView(lead).size()));
      break;
    }
  }
  return text;
}

// 中午1点 → 13, while 中午12点 stays 12. 下午3点 → 15, while 晚上12点 and 下午15点 stay as they are. Morning
// words never change the hour.
int HourIn(Period period, int hour) {
  switch (period) {
    case Period::Noon:
      return hour >= 1 && hour <= 2 ? hour + 12 : hour;
    case Period::Afternoon:
      return hour >= 1 && hour <= 11 ? hour + 12 : hour;
    default:
      return hour;
  }
}

// The second of the day the text names, or the default.
qint64 SecondOfDay(const Found &f, qint64 fallback) {
  if (f.hour < 0) return fallback;
  // A period word wins over the one implied by 今晚/明早, so 明早下午3点 gives 15:00.
  const Period period = f.period != Period::None ? f.period : f.dayPeriod;
  return HourIn(period, f.hour) * 3600 + f.minute * 60;
}

// Monday-first index of a weekday (1 Sunday … 7 Saturday).
int MondayIndex(int weekday) { return (weekday + 5) % 7; }

// The first of the days `day(k)`, k = 0, 1, …, up to `tries`, that exists and whose moment is
// still ahead of now.
template <typename DayOf>
std::optional<DateTime> FirstAhead(DateTime now, qint64 second, int tries, DayOf day) {
  // Tries k from 0 to tries-1 and answers the first candidate whose moment is strictly after now,
  // or nothing when none is.
  for (int k = 0; k < tries; ++k) {
    const std::optional<DateTime> d = day(k);
    if (d && d->DatePart().AddSeconds(second).TotalSeconds() > now.TotalSeconds()) {
      return d->DatePart().AddSeconds(second);
    }
  }
  return std::nullopt;
}

std::optional<DateTime> DayInMonth(int year, int month, int day) {
  // The year and month are read back from the first of the month before the length check. A day
  // past that month's end, such as 31 in a 30-day month, gives nothing.
  const DateTime first = DateTime::FromParts(year, month, 1);
  if (day > DaysInMonth(first.Year(), first.Month())) return std::nullopt;
  return DateTime::FromParts(first.Year(), first.Month(), day);
}

// The moment of a reminder that fires once, or for the first time of a Gregorian repeat.
std::optional<DateTime> OnceMoment(const Found &f, DateTime now, qint64 second) {
  const DateTime today = now.DatePart();
  switch (f.day) {
    case DayKind::Fixed:
      return f.fixedDay.DatePart().AddSeconds(second);
    case DayKind::Weekday:
      // Eight days cover today (if the time is still ahead) through the same weekday next week.
      return FirstAhead(now, second, 8, [&](int k) -> std::optional<DateTime> {
        const DateTime d = today.AddDays(k);
        return d.Weekday() == f.weekday ? std::optional(d) : std::nullopt;
      });
    case DayKind::NextWeekday: {
      // Monday of next week is 7 minus today's Monday index days away, always at least one day. If
      // today is Wednesday (index 2) it is +5, and the weekday's index is then added.
      const DateTime monday = today.AddDays(7 - MondayIndex(today.Weekday()));
      return monday.AddDays(MondayIndex(f.weekday)).AddSeconds(second);
    }
    case DayKind::MonthDay:
      // Nine years let 2月29日 reach the next leap year.
      return FirstAhead(now, second, 9,
                        [&](int k) { return DayInMonth(now.Year() + k, f.month, f.dayOfMonth); });
    // Thirteen months let a 31st skip the shorter months and come back round to this one.
    case DayKind::DayOfMonth:
      return FirstAhead(now, second, 13, [&](int k) {
        return DayInMonth(now.Year(), now.Month() + k, f.dayOfMonth);
      });
    case DayKind::NextMonthDay: {
      const auto d = DayInMonth(now.Year(), now.Month() + 1, f.dayOfMonth);
      return d ? std::optional(d->AddSeconds(second)) : std::nullopt;
    }
    case DayKind::None:
      break;
  }
  // No day was named, so the moment is today if the time is still ahead, else tomorrow.
  return FirstAhead(now, second, 2, [&](int k) { return std::optional(today.AddDays(k)); });
}

// Lists the weekdays not fired on, joined by '-'. Firing on Sunday and Saturday only (bits 1 and
// 7) gives 2-3-4-5-6.
QString WeekdayFilterOf(std::uint8_t firing) {
  QStringList skipped;
  for (int w = 1; w <= 7; ++w) {
    if ((firing & (1u << w)) == 0) skipped << QString::number(w);
  }
  return skipped.join(u'-');
}

// A lunar repeat: the first day ahead with the lunar month (yearly) or only the day (monthly).
bool SetLunar(const Found &f, DateTime now, qint64 second, const LunarCalendar &lunar,
              ReminderRecord &r) {
  // Starts from today's lunar date. A yearly repeat searches up to 60 lunar years, since a leap
  // month or a 30th exists only in some years; a monthly repeat searches 14 months. A candidate
  // counts only if it converts to a solar date in the supported years after now. nlsj stores the
  // lunar date found as year, zero-padded month and day, and 1 for a leap month.
  const auto today = lunar.ToLunar(SolarDate{now.Year(), now.Month(), now.Day()});
  if (!today) return false;
  std::optional<DateTime> moment;
  LunarDate found;
  const auto ahead = [&](const LunarDate &date) {
    const auto solar = lunar.ToSolar(date);
    if (!solar || !InCalendarYears(solar->year)) return false;
    const DateTime at =
        DateTime::FromParts(solar->year, solar->month, solar->day).AddSeconds(second);
    if (at.TotalSeconds() <= now.TotalSeconds()) return false;
    moment = at;
    found = date;
    return true;
  };
  if (f.repeat == Repeat::LunarYearly) {
    for (int y = today->year; y <= today->year + 60 && !moment; ++y) {
      ahead(LunarDate{y, f.repeatMonth, f.repeatDay, f.leap});
    }
  } else {
    for (int k = 0, y = today->year, m = today->month; k < 14 && !moment; ++k) {
      ahead(LunarDate{y, m, f.repeatDay, false});
      if (++m > 12) m = 1, ++y;
    }
  }
  if (!moment) return false;
  r.ksdate = *moment;
  r.nltx = 1;
  r.nlsj = QStringLiteral("%1-%2-%3-%4")
               .arg(found.year)
               .arg(found.month, 2, 10, QLatin1Char('0'))
               .arg(found.day, 2, 10, QLatin1Char('0'))
               .arg(found.leap ? 1 : 0);
  return true;
}

// The mode and first moment of a repeat; false when no such day comes.
bool SetRepeat(const Found &f, DateTime now, const LunarCalendar &lunar, ReminderRecord &r) {
  const qint64 second = SecondOfDay(f, kDefaultSecondOfDay);
  const DateTime today = now.DatePart();
  // Bits 1..7 of days select weekdays; the first selected day whose time lies after now is the
  // first moment.
  const auto onWeekdays = [&](std::uint8_t days) {
    return FirstAhead(now, second, 8, [&](int k) -> std::optional<DateTime> {
      const DateTime d = today.AddDays(k);
      return (days & (1u << d.Weekday())) != 0 ? std::optional(d) : std::nullopt;
    });
  };
  std::optional<DateTime> moment;
  switch (f.repeat) {
    case Repeat::Daily:
    case Repeat::Workdays:
      r.txfs = ReminderMode::Daily;
      // 0xFE sets bits 1..7, so every day qualifies; a workday repeat is the same daily moment
      // with the WorkdaysOnly rule.
      moment = onWeekdays(0xFE);
      if (f.repeat == Repeat::Workdays) r.jjgz = WorkdayRule::WorkdaysOnly;
      break;
    case Repeat::WeekdaySet:
      r.txfs = ReminderMode::Daily;
      r.txgl = WeekdayFilterOf(f.weekdays);
      moment = onWeekdays(f.weekdays);
      break;
    case Repeat::Weekly:
      r.txfs = ReminderMode::Weekly;
      moment = onWeekdays(static_cast<std::uint8_t>(1u << f.weekday));
      break;
    case Repeat::Monthly:
      r.txfs = ReminderMode::Monthly;
      moment = FirstAhead(now, second, 13, [&](int k) {
        return DayInMonth(now.Year(), now.Month() + k, f.repeatDay);
      });
      break;
    case Repeat::Yearly:
      r.txfs = ReminderMode::Yearly;
      moment = FirstAhead(now, second, 9, [&](int k) {
        return DayInMonth(now.Year() + k, f.repeatMonth, f.repeatDay);
      });
      break;
    case Repeat::LunarMonthly:
    case Repeat::LunarYearly:
      r.txfs = f.repeat == Repeat::LunarYearly ? ReminderMode::Yearly : ReminderMode::Monthly;
      // SetLunar sets ksdate itself, so it answers directly.
      return SetLunar(f, now, second, lunar, r);
    case Repeat::Loop:
      r.txfs = ReminderMode::Loop;
      r.cfdw = f.loopUnit;
      r.cfsj = f.loopCount;
      r.cftx = kRepeatPending;
      // A loop first fires one interval from now: every 2 hours gives now + 7200 seconds.
      moment = now.AddSeconds(qint64{f.loopCount} * (f.loopUnit == LoopUnit::Hours ? 3600 : 60));
      break;
    case Repeat::None:
      break;
  }
  if (!moment) return false;
  r.ksdate = *moment;
  return true;
}

// A text with only a period word or an advance names no moment and is refused.
bool NamesAMoment(const Found &f) {
  return f.day != DayKind::None || f.hour >= 0 || f.relativeSeconds || f.relativeDays ||
         f.repeat != Repeat::None;
}

}  // namespace

QuickAddResult ParseQuickAdd(const QString &text, DateTime now, const LunarCalendar &lunar) {
  now = DateTime::FromTotalSeconds(now.TotalSeconds());
  const Found f = Recognise(text, now.DatePart());
  if (!f.error.isEmpty()) return {std::nullopt, f.error};
  // The trimmed text is quoted in the error messages that follow.
  const QString trimmed = text.trimmed();
  if (!NamesAMoment(f)) return {std::nullopt, QStringLiteral("没有看懂时间：") + trimmed};
  ReminderRecord r = NewReminderDefaults();
  r.txnr = ContentOf(f.content);
  // A line that is only a time, such as 明天9点, is refused because nothing is left to remind of.
  if (r.txnr.isEmpty()) return {std::nullopt, QStringLiteral("没有提醒内容")};
  r.txbt = ReminderTitleOf(r.txnr);
  r.tqsj = f.advance;
  bool found = true;
  if (f.repeat != Repeat::None) {
    found = SetRepeat(f, now, lunar, r);
  } else if (f.relativeSeconds) {
    r.ksdate = now.AddSeconds(*f.relativeSeconds);
  } else if (f.relativeDays) {
    // 3天后 keeps the current time of day, while 3天后下午2点 gives 14:00 three days on.
    r.ksdate =
        now.DatePart().AddDays(*f.relativeDays).AddSeconds(SecondOfDay(f, now.SecondOfDay()));
  } else {
    const auto moment = OnceMoment(f, now, SecondOfDay(f, kDefaultSecondOfDay));
    found = moment.has_value();
    if (moment) r.ksdate = *moment;
  }
  if (!found) return {std::nullopt, QStringLiteral("日期不存在：") + trimmed};
  // jsdate and txdate both start out equal to the first moment.
  r.jsdate = r.ksdate;
  r.txdate = r.ksdate;
  return {r, QString()};
}

}  // namespace quellora
