/*
 * Watches the holiday file and its folder, and reloads the calendar's imported years once changes
 * settle. Every watcher signal restarts one single-shot 150 ms timer, so a burst of changes ends
 * in a single Look. Look compares a stat stamp with the one taken at the last read and loads the
 * file only when they differ. It then hands the table to the calendar only when its rows changed.
 */
#include "workdays/HolidayFileWatch.h"

#include "workdays/WorkCalendar.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quellora {
namespace {

// Long enough to take a burst of changes (a temporary file made, written, renamed) as one.
constexpr int kSettleMs = 150;

}  // namespace

HolidayFileWatch::HolidayFileWatch(const QString &path, WorkCalendar &calendar, QObject *parent)
    : QObject(parent), file_(path), calendar_(calendar) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &HolidayFileWatch::Look);
  // qOverload selects the argument-less start, so the path the watcher reports is dropped and the
  // timer restarts with its set interval.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
}

std::optional<HolidayTableProblem> HolidayFileWatch::LoadAndWatch() {
  // The stamp is taken before loading, so a write that lands during Load leaves a newer stamp and
  // is read on the next Look.
  read_ = StampNow();
  auto loaded = file_.Load();
  Watch();
  if (auto *problem = std::get_if<HolidayTableProblem>(&loaded)) return *problem;
  calendar_.SetImported(std::get<HolidayTable>(loaded));
  return std::nullopt;
}

HolidayFileWatch::Stamp HolidayFileWatch::StampNow() const {
  struct stat info {};
  Stamp stamp;
  if (::stat(QFile::encodeName(file_.Path()).constData(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<qint64>(info.st_dev);
  stamp.inode = static_cast<qint64>(info.st_ino);
  stamp.size = info.st_size;
  stamp.modifiedNs = qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  stamp.changedNs = qint64{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return stamp;
}

void HolidayFileWatch::Watch() {
  const QString folder = QFileInfo(file_.Path()).absolutePath();
  if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
  if (QFileInfo::exists(file_.Path()) && !watcher_.files().contains(file_.Path())) {
    watcher_.addPath(file_.Path());
  }
}

void HolidayFileWatch::Look() {
  // Adding the file again here resumes its watch after a rename replaced it.
  Watch();
  const Stamp now = StampNow();
  if (now == read_) return;
  read_ = now;
  auto loaded = file_.Load();
  const auto *table = std::get_if<HolidayTable>(&loaded);
  if (table == nullptr || table->Rows() == calendar_.Imported().Rows()) return;
  calendar_.SetImported(*table);
  emit Reloaded();
}

}  // namespace quellora
