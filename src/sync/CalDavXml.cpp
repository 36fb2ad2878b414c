/*
 * Builds the XML bodies of the WebDAV requests and reads multistatus answers into DavEntry records
 * with a streaming reader. Parsing descends multistatus, response, propstat, prop. Each propstat's
 * values are held aside and merged into the entry only when its status is 2xx, and each href of a
 * response gets its own copy of the entry. NormalizeHref gives every href one percent-encoding, so
 * hrefs from the server and from HrefFor compare as strings.
 */
#include "sync/CalDavXml.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace quellora::caldav {
namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// Matches by namespace URI, not prefix, so a server may use any prefix.
bool Is(const QXmlStreamReader &xml, const QString &ns, const char *name) {
  return xml.namespaceUri() == ns && xml.name() == QLatin1String(name);
}

// The properties of one propstat, kept until its status says whether they count.
struct PropValues {
  bool collection = false;
  bool calendar = false;
  QByteArray etag;
  QByteArray calendarData;
  bool hasCalendarData = false;
};

void ReadResourceType(QXmlStreamReader &xml, PropValues &values) {
  // Each child is skipped after it is checked, so nested content cannot end the loop early.
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "collection")) {
      values.collection = true;
    } else if (Is(xml, kCalDav, "calendar")) {
      values.calendar = true;
    }
    xml.skipCurrentElement();
  }
}

void ReadProp(QXmlStreamReader &xml, PropValues &values) {
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "getetag")) {
      // ETags keep their quotes; only surrounding whitespace is trimmed.
      values.etag = xml.readElementText().trimmed().toUtf8();
    } else if (Is(xml, kCalDav, "calendar-data")) {
      values.calendarData = WithCrLf(xml.readElementText().toUtf8());
      values.hasCalendarData = true;
    } else if (Is(xml, kDav, "resourcetype")) {
      ReadResourceType(xml, values);
    } else {
      xml.skipCurrentElement();
    }
  }
}

void ReadPropstat(QXmlStreamReader &xml, DavEntry &entry) {
  PropValues values;
  int status = 0;
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "prop")) {
      ReadProp(xml, values);
    } else if (Is(xml, kDav, "status")) {
      status = StatusOfLine(xml.readElementText());
    } else {
      xml.skipCurrentElement();
    }
  }
  // A status outside 2xx, or none at all (0), marks the entry missing only if no earlier propstat
  // found it. For example, 200 for getetag followed by 404 for calendar-data leaves found set and
  // missing clear, in either order.
  if (status < 200 || status > 299) {
    entry.missing = entry.missing || !entry.found;
    return;
  }
  entry.found = true;
  entry.missing = false;
  // Flags are OR-ed and values overwritten only when present, so several successful propstats add
  // up.
  entry.collection = entry.collection || values.collection;
  entry.calendar = entry.calendar || values.calendar;
  if (!values.etag.isEmpty()) {
    entry.etag = values.etag;
  }
  if (values.hasCalendarData) {
    entry.calendarData = values.calendarData;
    entry.hasCalendarData = true;
  }
}

// A response may name several hrefs (a status for each of them); each becomes an entry.
void ReadResponse(QXmlStreamReader &xml, const QUrl &base, std::vector<DavEntry> &entries) {
  DavEntry entry;
  QStringList hrefs;
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "href")) {
      hrefs << NormalizeHref(base, xml.readElementText().trimmed());
    } else if (Is(xml, kDav, "status")) {
      entry.status = StatusOfLine(xml.readElementText());
    } else if (Is(xml, kDav, "propstat")) {
      ReadPropstat(xml, entry);
    } else {
      xml.skipCurrentElement();
    }
  }
  // A response with no href adds no entry.
  for (const QString &href : hrefs) {
    entry.href = href;
    entries.push_back(entry);
  }
}

// The D and C prefixes are declared once on the document, so the content lambda writes qualified
// names.
QByteArray Written(const std::function<void(QXmlStreamWriter &)> &content) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.writeStartDocument();
  xml.writeNamespace(kDav, QStringLiteral("D"));
  xml.writeNamespace(kCalDav, QStringLiteral("C"));
  content(xml);
  xml.writeEndDocument();
  return out;
}

}  // namespace

QString EncodeSegment(const QString &decoded) {
  return QString::fromLatin1(QUrl::toPercentEncoding(decoded));
}

QString NormalizeHref(const QUrl &base, const QString &href) {
  // Relative hrefs resolve against the base. Each path segment is decoded and then re-encoded, so
  // /cal/a%2fb.ics and /cal/a%2Fb.ics both give /cal/a%2Fb.ics, and a@b becomes a%40b.
  const QUrl url = base.resolved(QUrl(href, QUrl::TolerantMode));
  QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
  for (QString &segment : segments) {
    segment = EncodeSegment(QUrl::fromPercentEncoding(segment.toLatin1()));
  }
  return segments.join(QLatin1Char('/'));
}

int StatusOfLine(const QString &line) {
  const QStringList parts = line.simplified().split(QLatin1Char(' '));
  // For example, "HTTP/1.1 404 Not Found" gives 404; a line of fewer than two words gives 0.
  return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

DavMultiStatus ParseMultiStatus(const QByteArray &xml, const QUrl &base) {
  DavMultiStatus result;
  QXmlStreamReader reader(xml);
  // The root must be the DAV: multistatus element; an HTML page or an empty body gives an error
  // here.
  if (!reader.readNextStartElement() || !Is(reader, kDav, "multistatus")) {
    result.error =
        reader.hasError() ? reader.errorString() : QStringLiteral("应答不是 WebDAV 的 multistatus");
    return result;
  }
  while (reader.readNextStartElement()) {
    if (Is(reader, kDav, "response")) {
      ReadResponse(reader, base, result.entries);
    } else if (Is(reader, kDav, "sync-token")) {
      result.syncToken = reader.readElementText().trimmed().toUtf8();
    } else {
      reader.skipCurrentElement();
    }
  }
  // Entries read before a late XML error stay in the result, but error is set, which MultiStatusOf
  // treats as unreadable.
  if (reader.hasError()) {
    result.error = reader.errorString();
  }
  return result;
}

bool NamesPrecondition(const QByteArray &xml, const QString &name) {
  QXmlStreamReader reader(xml);
  // Scans the whole body for any DAV: element with that name, at any depth.
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.namespaceUri() == kDav &&
        reader.name() == name) {
      return true;
    }
  }
  return false;
}

QByteArray PropfindBody() {
  return Written([](QXmlStreamWriter &xml) {
    xml.writeStartElement(kDav, QStringLiteral("propfind"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("resourcetype"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

QByteArray SyncCollectionBody(const QByteArray &token) {
  return Written([&token](QXmlStreamWriter &xml) {
    xml.writeStartElement(kDav, QStringLiteral("sync-collection"));
    // An empty token writes an empty sync-token element, which under RFC 6578 asks for an initial
    // full listing.
    xml.writeTextElement(kDav, QStringLiteral("sync-token"), QString::fromUtf8(token));
    xml.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

QByteArray MultigetBody(const std::vector<QString> &hrefs) {
  return Written([&hrefs](QXmlStreamWriter &xml) {
    xml.writeStartElement(kCalDav, QStringLiteral("calendar-multiget"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEmptyElement(kCalDav, QStringLiteral("calendar-data"));
    xml.writeEndElement();
    for (const QString &href : hrefs) {
      xml.writeTextElement(kDav, QStringLiteral("href"), href);
    }
    xml.writeEndElement();
  });
}

// Order matters. CRLF turns into LF first, then a lone CR into LF, then every LF into CRLF, so
// a\r\nb\rc\n gives a\r\nb\r\nc\r\n with no doubled CR.
QByteArray WithCrLf(const QByteArray &text) {
  QByteArray out = text;
  out.replace("\r\n", "\n");
  out.replace('\r', '\n');
  out.replace("\n", "\r\n");
  return out;
}

}  // namespace quellora::caldav
