/*
 * Reads, merges and writes the user's holiday table file with POSIX calls. Load refuses anything
 * but a regular file of at most 4 MiB, reads it whole and parses it. Import loads the current
 * file, sets a damaged one aside and merges the new table over it. It then writes the result to a
 * synced temporary sibling that replaces the file. The remaining functions turn problems and
 * tables into display lines and per-year counts.
 */
#include "workdays/HolidayFile.h"

#include "common/FileDescriptor.h"
#include "common/FileDurability.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <map>

namespace quellora {
namespace {

// Far above a table of every supported year (about 200 KiB): a larger file is not ours.
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

HolidayTableProblem FileProblem(const QString &what, const QString &chineseWhat,
                                const QString &path) {
  // strerror reads errno, so this must run before any other call can change it. Callers invoke it
  // directly after the failing open or read.
  const QString cause = QString::fromLocal8Bit(std::strerror(errno));
  return HolidayTableProblem{0, QStringLiteral("%1 %2: %3").arg(what, path, cause),
                             QStringLiteral("%1%2：%3").arg(chineseWhat, path, cause)};
}

bool WriteFully(int fd, const QByteArray &data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t written =
        ::write(fd, data.constData() + done, static_cast<std::size_t>(data.size() - done));
    // A signal that interrupts the call before any byte is written is retried. Any other zero or
    // negative result ends the write as failed instead of looping.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

// A hard link under the first free name "holidays.tsv.bad", ".bad.2" …, so the damaged file
// stays where it is until the new one replaces it; a copy where the file system has no links.
// Never over an existing file. The keepsake's path, or "" with *error.
QString KeepAside(const QString &path, QString *error) {
  const QByteArray from = QFile::encodeName(path);
  // Tries .bad, then .bad.2, up to .bad.99. A link that fails with EEXIST moves on to the next
  // number. Any other link failure falls back to a single copy attempt under that name.
  for (int n = 1; n < 100; ++n) {
    const QByteArray to = from + ".bad" + (n == 1 ? QByteArray() : "." + QByteArray::number(n));
    if (::link(from.constData(), to.constData()) == 0) return QFile::decodeName(to);
    if (errno == EEXIST) continue;
    if (QFile::copy(path, QFile::decodeName(to))) return QFile::decodeName(to);
    *error = QStringLiteral("cannot set the damaged %1 aside").arg(path);
    return QString();
  }
  *error = QStringLiteral("cannot set the damaged %1 aside: too many kept already").arg(path);
  return QString();
}

bool WriteAtomically(const QString &path, const QByteArray &data, QString *error) {
  const QString temp = SiblingTempName(path, QStringLiteral("new"));
  const QByteArray tempName = QFile::encodeName(temp);
  // O_EXCL makes the open fail instead of reusing a leftover temporary file of the same name.
  FileDescriptor fd(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd.Valid()) {
    *error = ErrnoText(QStringLiteral("cannot create"), temp);
    return false;
  }
  bool ok = WriteFully(fd.Get(), data) && ::fsync(fd.Get()) == 0;
  if (!ok) *error = ErrnoText(QStringLiteral("cannot write"), temp);
  // Close is still attempted after a failed write, but its error only replaces the message when
  // the write itself succeeded.
  if (!fd.Close() && ok) {
    ok = false;
    *error = ErrnoText(QStringLiteral("cannot close"), temp);
  }
  ok = ok && ReplaceFileAtomically(temp, path, error);
  if (!ok) ::unlink(tempName.constData());
  return ok;
}

}  // namespace

std::variant<HolidayTable, HolidayTableProblem> HolidayFile::Load() const {
  const QByteArray name = QFile::encodeName(path_);
  FileDescriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    // A missing file is not a problem; it means nothing has been imported yet.
    if (errno == ENOENT) return HolidayTable();
    return FileProblem(QStringLiteral("cannot read"), QStringLiteral("无法读取"), path_);
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return HolidayTableProblem{0, QStringLiteral("%1 is not a file").arg(path_),
                               QStringLiteral("%1 不是一个文件").arg(path_)};
  }
  if (info.st_size > kLargestFile) {
    return HolidayTableProblem{0, QStringLiteral("%1 is too large for a holiday table").arg(path_),
                               QStringLiteral("%1 过大，不是节假日表").arg(path_)};
  }
  QByteArray bytes(static_cast<qsizetype>(info.st_size), '\0');
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::read(fd.Get(), bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return FileProblem(QStringLiteral("cannot read"), QStringLiteral("无法读取"), path_);
    // If the file shrank after fstat, the loop ends early and truncate drops the unfilled tail of
    // the buffer.
    if (got == 0) break;
    done += got;
  }
  bytes.truncate(done);
  return ParseHolidayTsv(bytes);
}

bool HolidayFile::Import(const HolidayTable &newer, Written *written, QString *error) const {
  auto loaded = Load();
  const auto *had = std::get_if<HolidayTable>(&loaded);
  written->keptAside.clear();
  // Only a file that Load refused is set aside. A missing file loads as an empty table and needs
  // no keepsake.
  if (had == nullptr) {
    written->keptAside = KeepAside(path_, error);
    if (written->keptAside.isEmpty()) return false;
  }
  HolidayTable merged = (had != nullptr ? *had : HolidayTable()).Merged(newer);
  if (!WriteAtomically(path_, HolidayTsv(merged), error)) return false;
  written->imported = std::move(merged);
  return true;
}

QString EnglishProblemText(const HolidayTableProblem &problem) {
  if (problem.line <= 0) return problem.english;
  return QStringLiteral("line %1: %2").arg(problem.line).arg(problem.english);
}

QString ChineseProblemText(const HolidayTableProblem &problem) {
  if (problem.line <= 0) return problem.chinese;
  return QStringLiteral("第 %1 行：%2").arg(problem.line).arg(problem.chinese);
}

std::vector<HolidayYearCount> CountsByYear(const HolidayTable &table) {
  std::map<int, HolidayYearCount> counts;
  for (const HolidayRow &row : table.Rows()) {
    // Rows are counted under their arrangement year, so a 2024-12-31 row named 元旦 counts toward
    // 2025. std::map returns the years in ascending order.
    HolidayYearCount &count = counts[ArrangementYear(row)];
    count.year = ArrangementYear(row);
    ++(row.dayOff ? count.daysOff : count.workingDays);
  }
  std::vector<HolidayYearCount> years;
  years.reserve(counts.size());
  for (const auto &[year, count] : counts) years.push_back(count);
  return years;
}

}  // namespace quellora
