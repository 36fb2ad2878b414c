/*
 * Checks the CalDAV XML helpers on fixed input. NormalizeHref must bring hrefs of one resource
 * written in different ways to a single text that matches EncodeSegment's spelling.
 * ParseMultiStatus must split a multistatus into entries and a sync token, and give an error for
 * empty, non-DAV or cut-off text. NamesPrecondition must tell which precondition a DAV error body
 * names.
 */
#include "sync/CalDavXml.h"

#include <gtest/gtest.h>

namespace quellora::caldav {
namespace {

// An https base with an explicit port; the absolute case below uses the same scheme, host and
// port.
const QUrl kBase(QStringLiteral("https://dav.example.org:8443/anna/cal/"));

TEST(CalDavXmlTest, HrefsOfOneResourceNormaliseToOneText) {
  // Servers spell the same path in different ways; all must meet HrefFor's spelling.
  const QString canonical = QStringLiteral("/anna/cal/a%20b%40%E4%BE%8B~1.ics");
  const struct {
    const char *href;
  } cases[] = {
      {"/anna/cal/a%20b%40%E4%BE%8B~1.ics"},
      {"/anna/cal/a%20b@%e4%be%8b%7E1.ics"},
      {"https://dav.example.org:8443/anna/cal/a%20b%40%E4%BE%8B%7e1.ics"},
      {"a%20b%40%E4%BE%8B~1.ics"},
  };
  // Lowercase escapes, a bare @, an escaped ~, a full URL and a name relative to the base must all
  // reduce to the canonical text, which has uppercase escapes, %40 for @ and a bare ~.
  for (const auto &c : cases) {
    EXPECT_EQ(NormalizeHref(kBase, QString::fromUtf8(c.href)).toStdString(),
              canonical.toStdString());
  }
  // EncodeSegment of the uid gives the same segment, so HrefFor's spelling and the servers'
  // spellings compare equal.
  EXPECT_EQ(QStringLiteral("/anna/cal/") + EncodeSegment(QStringLiteral("a b@例~1")) +
                QStringLiteral(".ics"),
            canonical);
  // An encoded slash stays inside its segment.
  EXPECT_EQ(NormalizeHref(kBase, QStringLiteral("/anna/cal/x%2Fy.ics")),
            QStringLiteral("/anna/cal/x%2Fy.ics"));
}

TEST(CalDavXmlTest, MultiStatusGivesChangedRemovedAndTheToken) {
  const QByteArray xml = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav">
 <d:response><d:href>/anna/cal/</d:href>
  <d:propstat><d:prop><d:resourcetype><d:collection/><cal:calendar/></d:resourcetype></d:prop>
   <d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/anna/cal/a.ics</d:href>
  <d:propstat><d:prop><d:getetag>"e1"</d:getetag>
   <cal:calendar-data><![CDATA[BEGIN:VCALENDAR
END:VCALENDAR
]]></cal:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
  <d:propstat><d:prop><d:displayname/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
 </d:response>
 <d:response><d:href>/anna/cal/gone.ics</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
 <d:response><d:href>/anna/cal/gone2.ics</d:href>
  <d:propstat><d:prop><d:getetag/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
 </d:response>
 <d:sync-token>http://example.org/sync/7</d:sync-token>
</d:multistatus>)";
  const DavMultiStatus status = ParseMultiStatus(xml, kBase);
  ASSERT_TRUE(status.error.isEmpty()) << status.error.toStdString();
  ASSERT_EQ(status.entries.size(), 4U);
  // The first entry counts as a calendar collection from its resourcetype.
  EXPECT_TRUE(status.entries[0].collection && status.entries[0].calendar);
  const DavEntry &a = status.entries[1];
  EXPECT_TRUE(a.found);
  EXPECT_FALSE(a.missing);
  EXPECT_EQ(a.etag, QByteArray("\"e1\""));
  // The bare line ends inside the CDATA come back as CRLF.
  EXPECT_EQ(a.calendarData, QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
  // A response with only a status and no propstat keeps that status, 404.
  EXPECT_EQ(status.entries[2].status, 404);
  // A 404 propstat for the only property asked marks the entry missing, while a 404 beside a 200
  // propstat, as displayname on a.ics, does not.
  EXPECT_TRUE(status.entries[3].missing);
  EXPECT_FALSE(status.entries[3].found);
  EXPECT_EQ(status.syncToken, QByteArray("http://example.org/sync/7"));
}

TEST(CalDavXmlTest, UnreadableAnswersSayWhy) {
  for (const char *xml :
       {"", "<html>oops</html>", "<d:multistatus xmlns:d=\"DAV:\"><d:response>"}) {
    // Empty text, HTML and a multistatus cut off inside a response each give an error.
    EXPECT_FALSE(ParseMultiStatus(xml, kBase).error.isEmpty()) << xml;
  }
  // True only when the error body names the precondition given, and false for any other one.
  EXPECT_TRUE(NamesPrecondition(R"(<D:error xmlns:D="DAV:"><D:valid-sync-token/></D:error>)",
                                QStringLiteral("valid-sync-token")));
  EXPECT_FALSE(NamesPrecondition(R"(<D:error xmlns:D="DAV:"><D:supported-report/></D:error>)",
                                 QStringLiteral("valid-sync-token")));
}

}  // namespace
}  // namespace quellora::caldav
