#include "reminders/ReminderRecord.h"

#include "common/Numbers.h"

#include <QStringList>

namespace quellora {
namespace {

// Calls visit(piece) for each piece of text between '-' separators; answers the piece count.
template <typename Visit>
int ForEachPiece(QStringView text, Visit visit) {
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
  if (count != 4) return parts;
  parts.valid = true;
  parts.year = values[0];
  parts.month = values[1];
  parts.day = values[2];
  parts.leap = values[3];
  return parts;
}

QString ModeText(ReminderMode mode) {
  static const char16_t *const kTexts[] = {u"一次", u"每天", u"每周", u"每月", u"每年", u"循环"};
  const int code = static_cast<int>(mode);
  if (code < 0 || code > 5) return {};
  return QString::fromUtf16(kTexts[code]);
}

QString TaskText(ReminderTask task) {
  const int code = static_cast<int>(task);
  static const char16_t *const kTexts[] = {u"提醒", u"关机",       u"注销",
                                           u"重启", u"关闭显示器", u"锁定计算机"};
  if (code < 0 || code > 5) return {};
  return QString::fromUtf16(kTexts[code]);
}

QString UnitText(LoopUnit unit) {
  const int code = static_cast<int>(unit);
  static const char16_t *const kTexts[] = {u"秒", u"分", u"时", u"天", u"周", u"月", u"年", u"号~"};
  if (code < 0 || code > 7) return {};
  return QString::fromUtf16(kTexts[code]);
}

}  // namespace quellora
