#pragma once

#include "interchange/InputLimits.h"
#include "workdays/HolidayTable.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace quellora {

// The bounds on a holiday table to be imported: a table of every supported year in either form
// is well under a mebibyte.
InputLimits HolidayInputLimits();

// A holiday table in either form the program reads, told apart by its start: an iCalendar file
// (BEGIN:VCALENDAR) of the kind Chinese holiday calendars publish, or else our table format
// (ParseHolidayTsv). The file is read and checked whole; the first problem refuses all of it.
//
// In a calendar each all-day event (DTSTART;VALUE=DATE, to an exclusive DTEND or for a DURATION,
// one day when it has neither) lists each of its days: as a working day when its summary holds
// 班 (调休上班, 补班), else as a day off when it holds 休 or 假 (国庆节 休, 春节假期, 放假). Other
// events, timed ones and cancelled ones are passed over; a calendar with no such event is
// refused. A problem's line is the line where the event begins.
std::variant<HolidayTable, HolidayTableProblem> ReadHolidayTable(
    const QByteArray &bytes, const InputLimits &limits = HolidayInputLimits());

// The holiday's name in an event's summary: the summary without the words that mark the kind of
// day, brackets and counters such as 第3天 or 共7天 ("" when nothing is left).
QString HolidayNameOfSummary(const QString &summary);

}  // namespace quellora
