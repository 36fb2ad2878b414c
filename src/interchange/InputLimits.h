#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quellora {

// Bounds on a file to be imported, checked before any parser sees it, so that a damaged or
// hostile file costs neither unbounded memory nor deep recursion.
// The defaults take an export of ours back: a reminder with the longest texts its columns hold
// and the usual content is under 2 KiB and three components (an event and its two alarms), so
// that a million reminders fit.
struct InputLimits {
  qint64 maxBytes = qint64{2} * 1024 * 1024 * 1024 - 1;
  qsizetype maxLineBytes = 64 * 1024;        // one physical line
  qsizetype maxUnfoldedBytes = 1024 * 1024;  // one content line with its continuations
  int maxDepth = 6;                          // BEGIN: blocks inside each other (iCalendar)
  int maxComponents = 3000000;               // BEGIN: blocks in all (iCalendar)
  // Occurrences followed, for all the items of a file together, to find where a series with a
  // COUNT ends.
  qint64 maxSeriesSteps = 2000000;
};

// Why the bytes cannot be a text file we read: empty, too large, a NUL byte, not UTF-8 or a
// line longer than the limit. Nothing when they can.
std::optional<QString> CheckTextInput(const QByteArray &bytes, const InputLimits &limits);

// CheckTextInput, then the shape of an iCalendar stream: it opens with BEGIN:VCALENDAR, its
// BEGIN:/END: blocks pair up, and they nest no deeper and are no more than the limits allow.
std::optional<QString> CheckCalendarInput(const QByteArray &bytes, const InputLimits &limits);

// The bytes without a leading UTF-8 byte-order mark.
QByteArray WithoutByteOrderMark(const QByteArray &bytes);

}  // namespace quellora
