/*
 * Drives the CalDAV client against a local TCP server whose answers the test chooses per HTTP
 * method. CannedServer keeps a byte buffer per socket until the header block and the body that
 * Content-Length names have both arrived. It then appends the method to asked, writes the canned
 * status, body and extra headers with Connection: close, and disconnects. A test calls Answer for
 * each method before the client call that sends it; methods with no answer get the default 500.
 */
#include "sync/CalDavClient.h"

#include <gtest/gtest.h>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

// Answers no real server gives on demand: a server without sync-collection, a broken answer, a
// PUT answered without an ETag. Each method gets a fixed answer; the server records the methods.
namespace quellora {
namespace {

class CannedServer {
 public:
  CannedServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    // One signal can stand for several pending connections, so the loop takes them all; each
    // socket is freed with deleteLater once it disconnects.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket *socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  void Answer(const QByteArray &method, int status, const QByteArray &body,
              const QByteArray &headers = {}) {
    // A later Answer for the same method replaces the earlier one, as the second test does for
    // PUT.
    answers_[method] = {status, body, headers};
  }
  QUrl Url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
  }
  // One entry per complete request, in the order the requests finished arriving.
  QList<QByteArray> asked;

 private:
  struct Canned {
    // Default-constructed by answers_[method] for a method never answered, so such requests get
    // 500 with an empty body.
    int status = 500;
    QByteArray body;
    QByteArray headers;
  };
  void Read(QTcpSocket *socket) {
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    // The header block ends at the first blank line; the body starts four bytes after end.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      return;
    }
    // Lowercased so any spelling of the header name matches.
    const QByteArray head = buffer.left(end).toLower();
    const qsizetype length = head.indexOf("content-length:");
    // 15 is the length of "content-length:"; the value runs from there to the next carriage
    // return. With no such header the body counts as empty.
    const int size =
        length < 0
            ? 0
            : head.mid(length + 15, head.indexOf('\r', length) - length - 15).trimmed().toInt();
    // Wait for more bytes until the body is whole, e.g. end 120 and a length of 30 need at least
    // 154 bytes.
    if (buffer.size() < end + 4 + size) {
      return;
    }
    // The method is the first word of the request line, e.g. REPORT or PROPFIND.
    const QByteArray method = buffer.left(buffer.indexOf(' '));
    // The buffer is dropped before answering; any later bytes on the socket would start a new one.
    buffers_.erase(socket);
    asked << method;
    const Canned canned = answers_[method];
    // canned.headers must carry its own CRLF line ends, since only the blank line follows it.
    socket->write("HTTP/1.1 " + QByteArray::number(canned.status) +
                  " X\r\nContent-Length: " + QByteArray::number(canned.body.size()) +
                  "\r\nContent-Type: application/xml\r\nConnection: close\r\n" + canned.headers +
                  "\r\n" + canned.body);
    socket->disconnectFromHost();
  }
  QTcpServer server_;
  std::map<QByteArray, Canned> answers_;
  std::map<QTcpSocket *, QByteArray> buffers_;
};

// A 403 to REPORT stands for a server without sync-collection, so the client must fall back to
// PROPFIND. The listing must leave out the collection itself and the sub-collection, match %40
// against HrefFor's spelling, keep an href without .ics and a weak ETag as given, and count as
// complete with no token.
TEST(CalDavCannedServerTest, WithoutSyncCollectionTheListingNamesOnlyTheMembers) {
  CannedServer server;
  const QUrl collection = server.Url(QStringLiteral("/dav/anna/cal"));  // no trailing slash
  const QByteArray base = collection.toEncoded();
  server.Answer("REPORT", 403, R"(<D:error xmlns:D="DAV:"><D:supported-report/></D:error>)");
  // The collection's own href comes back with the trailing slash the request URL lacks, and must
  // still be recognised as the collection and left out.
  server.Answer("PROPFIND", 207, R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:">
 <response><href>)" + base + R"(/</href><propstat><prop><getetag>"c"</getetag>
  <resourcetype><collection/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/dav/anna/cal/sub/</href><propstat><prop>
  <resourcetype><collection/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>)" + base + R"(/x%40y.ics</href><propstat><prop><getetag>"1"</getetag></prop>
  <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/dav/anna/cal/plain</href><propstat><prop><getetag>W/"2"</getetag></prop>
  <status>HTTP/1.1 200 OK</status></propstat></response>
</multistatus>)");
  CalDavClient client(CalDavAccount{collection, QStringLiteral("anna"), QStringLiteral("pw"), {}});

  const auto changes = client.Changes("some-token");
  ASSERT_TRUE(changes.Ok()) << changes.error.words.toStdString();
  EXPECT_EQ(server.asked, (QList<QByteArray>{"REPORT", "PROPFIND"}));
  EXPECT_TRUE(changes.value.complete);
  EXPECT_TRUE(changes.value.token.isEmpty());
  ASSERT_EQ(changes.value.changed.size(), 2U);
  EXPECT_EQ(changes.value.changed[0].href, client.HrefFor(QStringLiteral("x@y")));
  EXPECT_EQ(changes.value.changed[0].etag, QByteArray("\"1\""));
  EXPECT_EQ(changes.value.changed[1].href, QStringLiteral("/dav/anna/cal/plain"));
  EXPECT_EQ(changes.value.changed[1].etag, QByteArray("W/\"2\""));
}

// A 201 without an ETag gives an empty ETag, an ETag in the extra headers is picked up, and a body
// that is not XML as well as a 503 come back as Failed, with words that say so.
TEST(CalDavCannedServerTest, OddAnswersAreReadAsTheyCome) {
  CannedServer server;
  CalDavClient client(CalDavAccount{
      server.Url(QStringLiteral("/cal/")), QStringLiteral("anna"), QStringLiteral("pw"), {}});
  const QString href = client.HrefFor(QStringLiteral("u"));

  server.Answer("PUT", 201, {});  // no ETag: the caller reads the resource again
  const auto created = client.Create(href, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  ASSERT_TRUE(created.Ok()) << created.error.words.toStdString();
  EXPECT_TRUE(created.value.isEmpty());
  // The extra header line ends in CRLF itself, as Read requires.
  server.Answer("PUT", 204, {}, "ETag: \"after\"\r\n");
  EXPECT_EQ(client.Replace(href, "x", "\"before\"").value, QByteArray("\"after\""));

  server.Answer("PROPFIND", 207, "<html>not xml");
  const RemoteError unreadable = client.Check();
  EXPECT_EQ(unreadable.status, RemoteStatus::Failed);
  EXPECT_TRUE(unreadable.words.contains(QStringLiteral("无法读懂")))
      << unreadable.words.toStdString();

  server.Answer("REPORT", 503, {});
  // The 503 is set for REPORT, and the error from Fetch must name that status.
  const auto busy = client.Fetch({href});
  EXPECT_EQ(busy.error.status, RemoteStatus::Failed);
  EXPECT_TRUE(busy.error.words.contains(QStringLiteral("503"))) << busy.error.words.toStdString();
}

}  // namespace
}  // namespace quellora
