/*
 * Helpers around the reminder record: cutting content by GBK size, the defaults of a new reminder,
 * working-day rule codes, parsing the weekday filter and lunar date texts, moving between the full
 * record and the timing part kept in memory, and the display texts of the codes. TimingOf and
 * ApplyTiming copy the same fields in opposite directions, so a field added to ReminderTiming
 * needs a line in both. The lunar values are narrowed on the way in to the small ranges the timing
 * rules compare.
 */
#include "reminders/ReminderRecord.h"

#include "common/Gbk.h"
#include "common/Numbers.h"

#include <QStringList>

#include <algorithm>

namespace quellora {
namespace {

// Calls visit(piece) for each piece of text between '-' separators; answers the piece count.
template <typename Visit>
int ForEachPiece(QStringView text, Visit visit) {
  // The loop runs to i == size so the last piece is visited: "a-b" gives "a","b" (count 2), "a-"
  // gives "a","" (2), and "" gives one empty piece (1).
  int count = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == QLatin1Char('-')) {
      visit(count, text.sliced(start, i - start));
      ++count;
      start = i + 1;
    }
  }
  return count;
}

}  // namespace

// Most contents are ASCII and common Chinese, whose GBK sizes are known without encoding: ASCII
// takes 1 byte and the CJK ideographs of GBK 2. Anything else may take 4 in GB18030 (Hangul,
// kana, most accented letters), so it is counted as 4; a text that fits even so needs no cut.
QString CutReminderContent(const QString &text, int bytes) {
  // most is an upper bound on the encoded size; once it passes bytes, GbkCut makes the exact cut.
  // With 60 bytes, 30 CJK ideographs add up to 60 and return whole, while a 31st reaches 62 and
  // goes to GbkCut.
  int most = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    most += u < 0x80 ? 1 : (u >= 0x4E00 && u <= 0x9FA5) ? 2 : 4;
    if (most > bytes) return GbkCut(text, bytes);
  }
  return text;
}

QString ReminderTitleOf(const QString &content) {
  return CutReminderContent(content, kMemoryContentBytes);
}

// cfdw starts at Minutes, while a default-built record holds the code 0.
ReminderRecord NewReminderDefaults() {
  ReminderRecord r;
  r.txlx = QString::fromUtf8(kPlainReminderKind);
  r.gjys = kNewShutdownDelay;
  r.cfdw = LoopUnit::Minutes;
  return r;
}

// 3 gives PreviousWorkday; 5 or -1 give Unknown.
WorkdayRule WorkdayRuleOf(int code) {
  return code < 0 || code > kLastWorkdayRule ? WorkdayRule::Unknown
                                             : WorkdayRule{static_cast<std::int8_t>(code)};
}

bool WorkdayRuleFits(WorkdayRule rule, ReminderMode mode) {
  // Unknown and any other value fall to the default, false.
  switch (rule) {
    case WorkdayRule::None:
      return true;
    case WorkdayRule::WorkdaysOnly:
      return mode == ReminderMode::Daily || mode == ReminderMode::Loop;
    case WorkdayRule::SkipDaysOff:
      return mode != ReminderMode::Once;
    case WorkdayRule::PreviousWorkday:
    case WorkdayRule::NextWorkday:
      return mode == ReminderMode::Weekly || mode == ReminderMode::Monthly ||
             mode == ReminderMode::Yearly;
    default:
      return false;
  }
}

// "1-7" sets bits 1 and 7, giving 0x82; pieces whose leading number is outside 1..7 are ignored.
std::uint8_t WeekdayFilterMask(const QString &txgl) {
  std::uint8_t mask = 0;
  if (txgl.isEmpty()) return mask;
  ForEachPiece(txgl, [&mask](int, QStringView piece) {
    const int day = LeadingNumber(piece);
    if (day >= 1 && day <= 7) mask |= static_cast<std::uint8_t>(1u << day);
  });
  return mask;
}

LunarParts ParseLunarParts(const QString &nlsj) {
  LunarParts parts;
  if (nlsj.isEmpty()) return parts;
  int values[4] = {0, 0, 0, 0};
  const int count = ForEachPiece(nlsj, [&values](int index, QStringView piece) {
    if (index < 4) values[index] = LeadingNumber(piece);
  });
  // The count includes pieces past the fourth, so five pieces are as invalid as three.
  if (count != 4) return parts;
  parts.valid = true;
  parts.year = values[0];
  parts.month = values[1];
  parts.day = values[2];
  parts.leap = values[3];
  return parts;
}

namespace {

// A value outside low..high becomes the given marker; inside, it is kept.
std::int8_t Narrowed(int value, int low, int high, int outside) {
  return static_cast<std::int8_t>(value < low || value > high ? outside : value);
}

}  // namespace

ReminderTiming TimingOf(const ReminderRecord &r) {
  ReminderTiming t;
  t.ksdate = r.ksdate;
  t.jsdate = r.jsdate;
  t.txdate = r.txdate;
  t.id = r.id;
  t.tqsj = r.tqsj;
  t.cfsj = r.cfsj;
  t.txfs = r.txfs;
  t.txrw = r.txrw;
  t.txzt = r.txzt;
  t.txjm = r.txjm;
  t.nltx = r.nltx;
  t.cfdw = r.cfdw;
  t.xhcs = r.xhcs;
  t.firings = r.firings;
  t.bytx = r.bytx;
  t.cftx = r.cftx;
  t.gqtx = r.gqtx;
  t.jjgz = r.jjgz;
  t.hxdn = r.hxdn != 0;
  t.freshLoop = r.freshLoop;
  t.traits.skipWeekdays = WeekdayFilterMask(r.txgl);
  const LunarParts lunar = ParseLunarParts(r.nlsj);
  t.traits.lunar.valid = lunar.valid;
  // Month 13 becomes 0, which matches no month.
  t.traits.lunar.month = Narrowed(lunar.month, 1, 12, 0);
  // Every day above 30 is cut to the month's length by the rules, as 31 is; below 1 none matches.
  t.traits.lunar.day = Narrowed(std::min(lunar.day, 31), 1, 31, 0);
  // Leap 5 becomes 2, so it equals neither 0 nor 1.
  t.traits.lunar.leap = Narrowed(lunar.leap, 0, 1, 2);
  return t;
}

void ApplyTiming(const ReminderTiming &t, ReminderRecord &r) {
  r.ksdate = t.ksdate;
  r.jsdate = t.jsdate;
  r.txdate = t.txdate;
  r.id = t.id;
  r.tqsj = t.tqsj;
  r.cfsj = t.cfsj;
  r.txfs = t.txfs;
  r.txrw = t.txrw;
  r.txzt = t.txzt;
  r.txjm = t.txjm;
  r.nltx = t.nltx;
  r.cfdw = t.cfdw;
  r.xhcs = t.xhcs;
  r.firings = t.firings;
  r.bytx = t.bytx;
  r.cftx = t.cftx;
  r.gqtx = t.gqtx;
  r.jjgz = t.jjgz;
  // Any non-zero stored hxdn comes back as 1 after a round trip through the timing part.
  r.hxdn = t.hxdn ? 1 : 0;
  r.freshLoop = t.freshLoop;
}

// The texts are shared literals: a long list asks for them once per row.
QString ModeText(ReminderMode mode) {
  // The array is indexed by the code, so its order follows the stored numbers 0..5.
  static const QString kTexts[] = {QStringLiteral("一次"), QStringLiteral("每天"),
                                   QStringLiteral("每周"), QStringLiteral("每月"),
                                   QStringLiteral("每年"), QStringLiteral("循环")};
  const int code = static_cast<int>(mode);
  // A code outside 0..5 gives an empty string.
  return code < 0 || code > 5 ? QString() : kTexts[code];
}

QString TaskText(ReminderTask task) {
  static const QString kTexts[] = {QStringLiteral("提醒"),       QStringLiteral("关机"),
                                   QStringLiteral("注销"),       QStringLiteral("重启"),
                                   QStringLiteral("关闭显示器"), QStringLiteral("锁定计算机")};
  const int code = static_cast<int>(task);
  return code < 0 || code > 5 ? QString() : kTexts[code];
}

QString UnitText(LoopUnit unit) {
  static const QString kTexts[] = {QStringLiteral("秒"), QStringLiteral("分"), QStringLiteral("时"),
                                   QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月"),
                                   QStringLiteral("年"), QStringLiteral("号~")};
  const int code = static_cast<int>(unit);
  return code < 0 || code > 7 ? QString() : kTexts[code];
}

QString WorkdayRuleText(WorkdayRule rule) {
  static const QString kTexts[] = {QStringLiteral("照常提醒"), QStringLiteral("仅工作日提醒"),
                                   QStringLiteral("法定休息日不提醒"),
                                   QStringLiteral("遇休息日提前到前一个工作日"),
                                   QStringLiteral("遇休息日顺延到后一个工作日")};
  const int code = static_cast<int>(rule);
  // The lower bound turns Unknown (-1) into an empty string.
  return code < 0 || code > kLastWorkdayRule ? QString() : kTexts[code];
}

}  // namespace quellora
