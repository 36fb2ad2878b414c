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

// The texts are shared literals: a long list asks for them once per row.
QString ModeText(ReminderMode mode) {
  static const QString kTexts[] = {QStringLiteral("一次"), QStringLiteral("每天"),
                                   QStringLiteral("每周"), QStringLiteral("每月"),
                                   QStringLiteral("每年"), QStringLiteral("循环")};
  const int code = static_cast<int>(mode);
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

}  // namespace quellora
