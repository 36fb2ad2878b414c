#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

// The WebDAV and CalDAV bodies the client sends, and the multistatus answers it reads.
namespace quellora::caldav {

// One <response> of a multistatus answer, for one href.
struct DavEntry {
  QString href;          // as normalised by NormalizeHref
  int status = 0;        // the response's own status (sync-collection's 404 for a removed member)
  bool found = false;    // a 2xx propstat was given
  bool missing = false;  // only non-2xx propstats were given (a 404 propstat)
  bool collection = false;
  bool calendar = false;
  QByteArray etag;  // exactly as the server gives it, quotes included
  QByteArray calendarData;
  bool hasCalendarData = false;
};

struct DavMultiStatus {
  std::vector<DavEntry> entries;
  QByteArray syncToken;
  QString error;  // empty when the answer could be read
};

// Hrefs arrive as absolute URLs or paths, percent-encoded in each server's own way. The
// canonical form is the path with every segment decoded and encoded again (everything but
// RFC 3986's unreserved characters), so the same resource always gets the same text.
QString NormalizeHref(const QUrl &base, const QString &href);
// A path segment in the canonical encoding.
QString EncodeSegment(const QString &decoded);

// Reads a multistatus answer; hrefs are normalised against `base`.
DavMultiStatus ParseMultiStatus(const QByteArray &xml, const QUrl &base);
// Whether an error body names this DAV: precondition (e.g. "valid-sync-token").
bool NamesPrecondition(const QByteArray &xml, const QString &name);
// Status lines as in "HTTP/1.1 404 Not Found"; 0 when unreadable.
int StatusOfLine(const QString &line);

QByteArray PropfindBody();
QByteArray SyncCollectionBody(const QByteArray &token);
QByteArray MultigetBody(const std::vector<QString> &hrefs);

// iCalendar lines end in CRLF; an XML parser turns them into LF, so calendar data read from a
// multistatus gets its CRLF back.
QByteArray WithCrLf(const QByteArray &text);

}  // namespace quellora::caldav
