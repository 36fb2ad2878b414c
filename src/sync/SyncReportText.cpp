/*
 * Turns a sync report into Chinese text in two forms: several lines for the command line and
 * settings page, and one line for the tray tooltip.
 */
#include "sync/SyncReportText.h"

#include <QStringList>

namespace quellora {

QString SyncReportText(const SyncReport &report) {
  QStringList lines;
  // The failure line comes first, but the counts still follow, so the work a sync did before it
  // stopped is shown as well.
  if (!report.Completed()) lines << QStringLiteral("同步未完成：%1").arg(report.error);
  lines << QStringLiteral("发送：%1 个，服务器上删除：%2 个")
               .arg(report.sent)
               .arg(report.deletedThere);
  lines << QStringLiteral("收到：%1 个，本地删除：%2 个")
               .arg(report.received)
               .arg(report.deletedHere);
  if (report.merged) {
    lines << QStringLiteral(
        "本地提醒文件与上次同步时不同（恢复了备份、转换或替换了文件），本次只合并两边缺少的提醒，未"
        "删除任何提醒。");
  }
  for (const QString &copy : report.conflictCopies)
    lines << QStringLiteral("冲突副本：%1").arg(copy);
  for (const QString &item : report.skipped) lines << QStringLiteral("跳过：%1").arg(item);
  return lines.join(QLatin1Char('\n'));
}

QString SyncReportSummary(const SyncReport &report) {
  if (!report.Completed()) return QStringLiteral("同步失败：%1").arg(report.error);
  // Deletions count with what they match. For example, sent 2, deletedThere 1, received 0 and
  // deletedHere 3 reads 发送 3，收到 3.
  QString summary = QStringLiteral("同步完成：发送 %1，收到 %2")
                        .arg(report.sent + report.deletedThere)
                        .arg(report.received + report.deletedHere);
  if (!report.conflictCopies.isEmpty())
    summary += QStringLiteral("，冲突副本 %1").arg(report.conflictCopies.size());
  return summary;
}

}  // namespace quellora
