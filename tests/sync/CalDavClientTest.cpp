/*
 * Runs the CalDAV client against a real CalDAV server process, started once for the suite by
 * RadicaleServer, with each test on a calendar of its own named after the test. The tests cover
 * creating, listing, fetching, replacing and removing resources, writes refused under a stale
 * ETag, incremental listing by sync token, fetches of many hrefs, error words for refused or
 * failed connections, a server that stops and comes back, and certificate pinning over TLS.
 * ServerBody reads the server directly, so a result can be checked apart from the client.
 * CalDavTlsTest starts its own server in each test because it replaces the certificate.
 */
#include "sync/CalDavClient.h"

#include "RadicaleServer.h"

#include <gtest/gtest.h>
#include <QHostAddress>
#include <QTcpServer>

#include <algorithm>
#include <map>
#include <memory>

namespace quellora {
namespace {

using test::RadicaleServer;

// Added to the server in SetUpTestSuite together with a second user, so one case can try a
// calendar that user does not own.
const QString kUser = QStringLiteral("anna");
const QString kPassword = QStringLiteral("s3cret-anna");

// A minimal iCalendar with CRLF line ends; uid and summary are put in as they are.
QByteArray Event(const QString &uid, const QString &summary) {
  return QStringLiteral(
             "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
             "UID:%1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260102T090000Z\r\n"
             "SUMMARY:%2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
      .arg(uid, summary)
      .toUtf8();
}

// Sorted, so comparisons do not depend on the order in which the server lists items.
std::vector<QString> Hrefs(const std::vector<RemoteItem> &items) {
  std::vector<QString> hrefs;
  for (const RemoteItem &item : items) {
    hrefs.push_back(item.href);
  }
  std::sort(hrefs.begin(), hrefs.end());
  return hrefs;
}

// One server for the suite; each test gets a calendar of its own.
class CalDavClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<RadicaleServer>();
    ASSERT_TRUE(server_->Running()) << server_->Error().toStdString();
    ASSERT_TRUE(server_->AddUser(kUser, kPassword));
    ASSERT_TRUE(server_->AddUser(QStringLiteral("ben"), QStringLiteral("ben-pw")));
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    // Checked again before every test, so no test runs against a server that is not running.
    ASSERT_TRUE(server_->Running());
    const QString name =
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Lowercased test name as the calendar name: each test starts on an empty calendar of its own.
    url_ = server_->CreateCalendar(kUser, kPassword, name.toLower());
    ASSERT_FALSE(url_.isEmpty()) << server_->Error().toStdString();
    client_ = std::make_unique<CalDavClient>(CalDavAccount{url_, kUser, kPassword, {}});
  }

  // The body the server holds now, read without the client.
  QByteArray ServerBody(const QString &href) const {
    // Keeps the calendar's scheme, host and port and swaps only the path; TolerantMode takes the
    // already percent-encoded href as it stands.
    QUrl url = url_;
    url.setPath(href, QUrl::TolerantMode);
    const test::DavAnswer answer = server_->Request("GET", url, kUser, kPassword);
    // Any status other than 200, such as 404 after a removal, gives an empty body.
    return answer.status == 200 ? answer.body : QByteArray();
  }

  // Static, so every test of the suite shares one server process; defined at namespace scope
  // below.
  static std::unique_ptr<RadicaleServer> server_;
  QUrl url_;
  std::unique_ptr<CalDavClient> client_;
};

std::unique_ptr<RadicaleServer> CalDavClientTest::server_;

// The uid holds a space, an @, non-ASCII letters and a tilde, so the href built by HrefFor must be
// the same text the server lists back.
TEST_F(CalDavClientTest, CreatesReadsReplacesAndRemoves) {
  EXPECT_TRUE(client_->Check().Ok());
  const QString uid = QStringLiteral("a b@例子~1");
  const QString href = client_->HrefFor(uid);
  const auto created = client_->Create(href, Event(uid, QStringLiteral("第一版")));
  ASSERT_TRUE(created.Ok()) << created.error.words.toStdString();
  // An ETag is a quoted string, hence the quote at both ends.
  EXPECT_TRUE(created.value.startsWith('"') && created.value.endsWith('"')) << created.value.data();

  // An empty token asks for the whole listing, which must be complete and carry a token for the
  // next call.
  const auto listing = client_->Changes({});
  ASSERT_TRUE(listing.Ok()) << listing.error.words.toStdString();
  EXPECT_TRUE(listing.value.complete);
  EXPECT_FALSE(listing.value.token.isEmpty());
  ASSERT_EQ(listing.value.changed.size(), 1U);
  EXPECT_EQ(listing.value.changed[0].href, href);  // the server's spelling meets ours
  EXPECT_EQ(listing.value.changed[0].etag, created.value);

  const auto replaced = client_->Replace(href, Event(uid, QStringLiteral("第二版")), created.value);
  ASSERT_TRUE(replaced.Ok()) << replaced.error.words.toStdString();
  // Replacing with the current ETag succeeds and gives a new ETag, which Fetch must then report.
  EXPECT_NE(replaced.value, created.value);
  const auto fetched = client_->Fetch({href});
  ASSERT_TRUE(fetched.Ok()) << fetched.error.words.toStdString();
  ASSERT_EQ(fetched.value.size(), 1U);
  EXPECT_EQ(fetched.value[0].href, href);
  EXPECT_EQ(fetched.value[0].etag, replaced.value);
  EXPECT_TRUE(QString::fromUtf8(fetched.value[0].body).contains(QStringLiteral("SUMMARY:第二版")));
  EXPECT_TRUE(fetched.value[0].body.contains("\r\nEND:VCALENDAR"));

  EXPECT_TRUE(client_->Remove(href, replaced.value).Ok());
  EXPECT_TRUE(ServerBody(href).isEmpty());
  EXPECT_TRUE(client_->Remove(href, replaced.value).Ok());  // already gone counts as done
  const auto after = client_->Changes({});
  ASSERT_TRUE(after.Ok());
  // After a removal the full listing is empty.
  EXPECT_TRUE(after.value.changed.empty());
}

// Another client's change or removal makes every write of ours with the old ETag fail as
// PreconditionFailed, and the server's body must stay as the other client left it.
TEST_F(CalDavClientTest, WritesOverSomeoneElsesChangeAreRefusedAndChangeNothing) {
  const QString href = client_->HrefFor(QStringLiteral("u1"));
  const auto first = client_->Create(href, Event(QStringLiteral("u1"), QStringLiteral("一")));
  ASSERT_TRUE(first.Ok());
  // Another client changes the resource meanwhile.
  QUrl url = url_;
  url.setPath(href, QUrl::TolerantMode);
  const QByteArray theirs = Event(QStringLiteral("u1"), QStringLiteral("别人改的"));
  // status / 100 == 2 accepts any 2xx answer to the direct PUT.
  ASSERT_EQ(
      server_->Request("PUT", url, kUser, kPassword, theirs, {{"Content-Type", "text/calendar"}})
              .status /
          100,
      2);
  const QByteArray before = ServerBody(href);

  // Create on an href that already exists is refused instead of overwriting it.
  const auto again = client_->Create(href, Event(QStringLiteral("u1"), QStringLiteral("再建")));
  EXPECT_EQ(again.error.status, RemoteStatus::PreconditionFailed);
  const auto replace =
      client_->Replace(href, Event(QStringLiteral("u1"), QStringLiteral("覆盖")), first.value);
  EXPECT_EQ(replace.error.status, RemoteStatus::PreconditionFailed);
  EXPECT_FALSE(replace.error.words.isEmpty());
  EXPECT_EQ(client_->Remove(href, first.value).status, RemoteStatus::PreconditionFailed);
  EXPECT_EQ(ServerBody(href), before);
  EXPECT_TRUE(QString::fromUtf8(before).contains(QStringLiteral("别人改的")));

  // Removed by the other client: a change of ours is refused and creates nothing.
  ASSERT_EQ(server_->Request("DELETE", url, kUser, kPassword).status / 100, 2);
  const auto gone =
      client_->Replace(href, Event(QStringLiteral("u1"), QStringLiteral("覆盖")), first.value);
  // A Replace after the other client's removal must not make the resource again.
  EXPECT_EQ(gone.error.status, RemoteStatus::PreconditionFailed);
  EXPECT_TRUE(ServerBody(href).isEmpty());
}

TEST_F(CalDavClientTest, ChangesSinceATokenNameWhatChangedAndWhatWasRemoved) {
  std::map<QString, QByteArray> etags;
  for (const char *uid : {"keep", "change", "drop"}) {
    const QString href = client_->HrefFor(QString::fromLatin1(uid));
    const auto created =
        client_->Create(href, Event(QString::fromLatin1(uid), QStringLiteral("x")));
    ASSERT_TRUE(created.Ok());
    etags[href] = created.value;
  }
  // The token from this full listing marks the state after the three creations.
  const auto start = client_->Changes({});
  ASSERT_TRUE(start.Ok());
  ASSERT_EQ(start.value.changed.size(), 3U);

  const QString change = client_->HrefFor(QStringLiteral("change"));
  const QString drop = client_->HrefFor(QStringLiteral("drop"));
  const QString added = client_->HrefFor(QStringLiteral("added"));
  const auto replaced =
      client_->Replace(change, Event(QStringLiteral("change"), QStringLiteral("y")), etags[change]);
  ASSERT_TRUE(replaced.Ok());
  ASSERT_TRUE(client_->Remove(drop, etags[drop]).Ok());
  ASSERT_TRUE(client_->Create(added, Event(QStringLiteral("added"), QStringLiteral("z"))).Ok());

  // Since that token, one resource was replaced, one removed and one created: the answer is not
  // complete, names the created and replaced hrefs as changed, and the removed one apart.
  const auto since = client_->Changes(start.value.token);
  ASSERT_TRUE(since.Ok()) << since.error.words.toStdString();
  EXPECT_FALSE(since.value.complete);
  EXPECT_EQ(Hrefs(since.value.changed), (std::vector<QString>{added, change}));
  EXPECT_EQ(since.value.removed, std::vector<QString>{drop});
  EXPECT_NE(since.value.token, start.value.token);
  // The changed entry must carry the ETag that Replace returned.
  for (const RemoteItem &item : since.value.changed) {
    if (item.href == change) {
      EXPECT_EQ(item.etag, replaced.value);
    }
  }

  // A token the server does not know gives the whole listing instead.
  const auto fallback = client_->Changes("http://radicale.org/ns/sync/0000deadbeef");
  ASSERT_TRUE(fallback.Ok()) << fallback.error.words.toStdString();
  EXPECT_TRUE(fallback.value.complete);
  EXPECT_EQ(Hrefs(fallback.value.changed),
            (std::vector<QString>{added, change, client_->HrefFor(QStringLiteral("keep"))}));
  EXPECT_TRUE(fallback.value.removed.empty());
  EXPECT_FALSE(fallback.value.token.isEmpty());
}

// Hrefs of nothing are left out of the result without an error, and each resource found has an
// ETag.
TEST_F(CalDavClientTest, FetchAsksInBatchesAndLeavesOutWhatIsGone) {
  std::vector<QString> hrefs;
  for (int i = 0; i < 3; ++i) {
    const QString uid = QStringLiteral("fetch-%1").arg(i);
    hrefs.push_back(client_->HrefFor(uid));
    ASSERT_TRUE(client_->Create(hrefs.back(), Event(uid, uid)).Ok());
  }
  // More names than one request carries, most of them of nothing.
  std::vector<QString> asked;
  for (int i = 0; i < 600; ++i) {
    asked.push_back(client_->HrefFor(QStringLiteral("missing-%1").arg(i)));
  }
  // The three real hrefs end up at indices 100, 300 and 602 of 603, spread over the list.
  asked.insert(asked.begin() + 100, hrefs[0]);
  asked.insert(asked.begin() + 300, hrefs[1]);
  asked.push_back(hrefs[2]);
  const auto fetched = client_->Fetch(asked);
  ASSERT_TRUE(fetched.Ok()) << fetched.error.words.toStdString();
  std::vector<QString> got;
  for (const RemoteResource &resource : fetched.value) {
    got.push_back(resource.href);
    EXPECT_FALSE(resource.etag.isEmpty());
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, hrefs);
}

TEST_F(CalDavClientTest, RefusalsAndFailuresComeInWords) {
  QUrl missing = url_;
  missing.setPath(QStringLiteral("/anna/nothing-here/"));
  QUrl principal = url_;
  principal.setPath(QStringLiteral("/anna/"));
  QUrl unused = url_;
  QTcpServer silent;  // accepts connections and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QUrl silentUrl = url_;
  silentUrl.setPort(silent.serverPort());
  {
    // The probe listens only to borrow a free port and frees it at the end of the block, so unused
    // points at a port nothing listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    unused.setPort(probe.serverPort());
  }
  // For another user's calendar, the words are expected to name the server's host and port.
  const QString server = QStringLiteral("127.0.0.1:%1").arg(server_->Port());
  const struct {
    const char *name;
    CalDavAccount account;
    RemoteStatus status;
    QString words;
  } cases[] = {
      {"wrong password",
       {url_, kUser, QStringLiteral("wrong-pw"), {}},
       RemoteStatus::NotAuthorized,
       QStringLiteral("服务器不接受这个用户名或密码")},
      {"someone else's calendar",
       {url_, QStringLiteral("ben"), QStringLiteral("ben-pw"), {}},
       RemoteStatus::NotAuthorized,
       server},
      {"no such collection",
       {missing, kUser, kPassword, {}},
       RemoteStatus::Failed,
       missing.toString()},
      {"not a calendar",
       {principal, kUser, kPassword, {}},
       RemoteStatus::Failed,
       QStringLiteral("不是日历集合")},
      {"nobody listening",
       {unused, kUser, kPassword, {}},
       RemoteStatus::Failed,
       QStringLiteral("127.0.0.1:%1").arg(unused.port())},
      {"no answer",
       {silentUrl, kUser, kPassword, {}},
       RemoteStatus::Failed,
       QStringLiteral("没有应答")},
  };
  for (const auto &c : cases) {
    // A 1.5 second timeout keeps the case without an answer short.
    CalDavClient client(c.account, std::chrono::milliseconds(1500));
    const RemoteError error = client.Check();
    EXPECT_EQ(error.status, c.status) << c.name;
    EXPECT_TRUE(error.words.contains(c.words)) << c.name << ": " << error.words.toStdString();
    // No error text may contain the password that was used.
    EXPECT_FALSE(error.words.contains(c.account.password)) << c.name;
    // For a refused login, Changes must fail with the same status as Check.
    if (c.status == RemoteStatus::NotAuthorized) {
      EXPECT_EQ(client.Changes({}).error.status, c.status) << c.name;
    }
  }
}

TEST_F(CalDavClientTest, AServerThatGoesAwayFailsInWordsAndWorksWhenBack) {
  const QString href = client_->HrefFor(QStringLiteral("away"));
  ASSERT_TRUE(client_->Create(href, Event(QStringLiteral("away"), QStringLiteral("a"))).Ok());
  // Both calls run while the server is stopped, and Start follows right after them; the words must
  // name the server's host and port.
  server_->Stop();
  const auto changes = client_->Changes({});
  const auto created = client_->Create(client_->HrefFor(QStringLiteral("later")),
                                       Event(QStringLiteral("later"), {}));
  ASSERT_TRUE(server_->Start()) << server_->Error().toStdString();
  EXPECT_EQ(changes.error.status, RemoteStatus::Failed);
  EXPECT_TRUE(changes.error.words.contains(QStringLiteral("127.0.0.1:%1").arg(server_->Port())))
      << changes.error.words.toStdString();
  EXPECT_EQ(created.error.status, RemoteStatus::Failed);

  const auto back = client_->Changes({});
  ASSERT_TRUE(back.Ok()) << back.error.words.toStdString();
  // The resource made before the stop is still listed after the restart.
  EXPECT_EQ(Hrefs(back.value.changed), std::vector<QString>{href});
}

// A server with a self-signed certificate.
class CalDavTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<RadicaleServer>(RadicaleServer::Options{true});
    ASSERT_TRUE(server_->Running()) << server_->Error().toStdString();
    ASSERT_TRUE(server_->AddUser(kUser, kPassword));
    url_ = server_->CreateCalendar(kUser, kPassword, QStringLiteral("cal"));
    ASSERT_FALSE(url_.isEmpty()) << server_->Error().toStdString();
  }
  RemoteError CheckWith(const QString &fingerprint) {
    // A new client for every call, so each check starts from the given fingerprint alone.
    return CalDavClient(CalDavAccount{url_, kUser, kPassword, fingerprint}).Check();
  }
  std::unique_ptr<RadicaleServer> server_;
  QUrl url_;
};

TEST_F(CalDavTlsTest, OnlyTheAcceptedCertificateIsTrusted) {
  const QString fingerprint = server_->CertificateFingerprint();
  // 32 bytes written as two hex digits each, with one separator between each pair of bytes: 32 * 3
  // - 1 = 95 characters.
  ASSERT_EQ(fingerprint.size(), 32 * 3 - 1);

  // With no fingerprint accepted, the refusal must carry the fingerprint the client saw.
  const RemoteError refused = CheckWith({});
  EXPECT_EQ(refused.status, RemoteStatus::UntrustedCertificate);
  EXPECT_EQ(refused.fingerprint, fingerprint);
  EXPECT_TRUE(refused.words.contains(QStringLiteral("证书"))) << refused.words.toStdString();

  const RemoteError accepted = CheckWith(fingerprint);
  EXPECT_TRUE(accepted.Ok()) << accepted.words.toStdString();
  // The fingerprint matches regardless of letter case.
  EXPECT_TRUE(CheckWith(fingerprint.toLower()).Ok());

  // The server gets a new certificate: the old fingerprint no longer opens the door.
  server_->Stop();
  ASSERT_TRUE(server_->NewCertificate());
  ASSERT_TRUE(server_->Start()) << server_->Error().toStdString();
  const QString renewed = server_->CertificateFingerprint();
  ASSERT_NE(renewed, fingerprint);
  // The old fingerprint is refused, and the error reports the new one.
  const RemoteError changed = CheckWith(fingerprint);
  EXPECT_EQ(changed.status, RemoteStatus::UntrustedCertificate);
  EXPECT_EQ(changed.fingerprint, renewed);
}

}  // namespace
}  // namespace quellora
