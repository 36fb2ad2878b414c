/*
 * Runs a Radicale CalDAV server as a child process for tests. The constructor clears proxy
 * settings, reserves a local port and writes a config and an empty htpasswd file into a temporary
 * folder. With tls it also makes a certificate, then starts the server. Start launches radicale
 * and polls the port until a TCP connection succeeds. Stop ends the process but keeps the folder
 * and port, so a later Start serves the same storage. Request and CreateCalendar act as an
 * ordinary HTTP client against BaseUrl, and failures leave their reason in error_.
 */
#include "RadicaleServer.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstdlib>

namespace quellora::test {
namespace {

// The tests talk to 127.0.0.1 only; a proxy from the environment must not get in the way.
void NoProxies() {
  // Clearing these variables also keeps them away from the radicale, htpasswd and openssl children
  // started later, since they inherit this process's environment.
  for (const char *name :
       {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

int FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) {
    return 0;
  }
  return probe.serverPort();
}

}  // namespace

RadicaleServer::RadicaleServer(Options options) : options_(options) {
  NoProxies();
  port_ = FreePort();
  // A failed step returns without starting, and error_ keeps the reason. For the later steps,
  // RunTool or WriteConfig sets it.
  if (!dir_.isValid() || port_ == 0) {
    error_ = QStringLiteral("no temporary folder or no free port");
    return;
  }
  // The certificate comes before the config, because the tls config names cert.pem and key.pem.
  if ((options_.tls && !NewCertificate()) || !WriteConfig()) {
    return;
  }
  Start();
}

// Ends the server before dir_ and its storage are removed with the object.
RadicaleServer::~RadicaleServer() { Stop(); }

QString RadicaleServer::Path(const char *name) const {
  return dir_.filePath(QString::fromLatin1(name));
}

QUrl RadicaleServer::BaseUrl() const {
  QUrl url;
  url.setScheme(options_.tls ? QStringLiteral("https") : QStringLiteral("http"));
  url.setHost(QStringLiteral("127.0.0.1"));
  url.setPort(port_);
  url.setPath(QStringLiteral("/"));
  return url;
}

bool RadicaleServer::WriteConfig() {
  QString text = QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n").arg(port_);
  if (options_.tls) {
    text += QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n")
                .arg(Path("cert.pem"), Path("key.pem"));
  }
  text += QStringLiteral(
              "[auth]\ntype = htpasswd\nhtpasswd_filename = %1\n"
              "htpasswd_encryption = md5\ndelay = 0\n"
              "[rights]\ntype = owner_only\n"
              "[storage]\nfilesystem_folder = %2\n"
              "[web]\ntype = none\n"
              "[logging]\nlevel = warning\n")
              .arg(Path("users"), Path("storage"));
  // Opening with WriteOnly creates or empties the users file, so the server starts with no
  // accounts until AddUser writes some.
  QFile users(Path("users"));
  QFile config(Path("config"));
  if (!users.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly) ||
      config.write(text.toUtf8()) < 0) {
    error_ = QStringLiteral("cannot write the server's configuration");
    return false;
  }
  return true;
}

bool RadicaleServer::Start() {
  // Running() counts only the Running state, so a process still starting is not treated as up.
  if (Running()) {
    return true;
  }
  process_ = std::make_unique<QProcess>();
  process_->setProgram(QStringLiteral("radicale"));
  process_->setArguments({QStringLiteral("--config"), Path("config")});
  // Both streams append to one log, which keeps the output of earlier runs; WaitUntilAnswering
  // reports it if the server dies.
  process_->setStandardOutputFile(Path("radicale.log"), QIODevice::Append);
  process_->setStandardErrorFile(Path("radicale.log"), QIODevice::Append);
  process_->start();
  if (!process_->waitForStarted(10000)) {
    error_ = QStringLiteral("radicale did not start: ") + process_->errorString();
    process_.reset();
    return false;
  }
  return WaitUntilAnswering();
}

// Each round checks that the process still lives, then tries a 500 ms TCP connect, so one round
// takes at most about 550 ms within the 30 s deadline. Every failure calls Stop, so process_ is
// null afterwards.
bool RadicaleServer::WaitUntilAnswering() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    if (process_->state() == QProcess::NotRunning) {
      QFile log(Path("radicale.log"));
      error_ = QStringLiteral("radicale stopped: ") +
               (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
      Stop();
      return false;
    }
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
    if (socket.waitForConnected(500)) {
      error_.clear();
      return true;
    }
    // Also lets QProcess notice that the server has exited.
    process_->waitForFinished(50);
  }
  error_ = QStringLiteral("radicale did not answer on port %1").arg(port_);
  Stop();
  return false;
}

// Asks for termination first and escalates to kill only after 10 s. Resetting process_ makes a
// second Stop a no-op.
void RadicaleServer::Stop() {
  if (!process_) {
    return;
  }
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(10000)) {
      process_->kill();
      process_->waitForFinished(10000);
    }
  }
  process_.reset();
}

bool RadicaleServer::Running() const { return process_ && process_->state() == QProcess::Running; }

// Merged channels put error text into the same buffer that readAll returns. Closing the write
// channel after the input gives the tool end-of-file. A timeout, a crash or a nonzero exit code
// counts as failure.
bool RadicaleServer::RunTool(const QString &program, const QStringList &arguments,
                             const QByteArray &input, QByteArray *output) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, arguments);
  tool.write(input);
  tool.closeWriteChannel();
  if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    error_ = program + QStringLiteral(" failed: ") + QString::fromUtf8(tool.readAll()) +
             tool.errorString();
    return false;
  }
  if (output != nullptr) {
    *output = tool.readAll();
  }
  return true;
}

bool RadicaleServer::AddUser(const QString &user, const QString &password) {
  // -i: the password comes on standard input; -m: the MD5 scheme Radicale reads without bcrypt.
  return RunTool(QStringLiteral("htpasswd"),
                 {QStringLiteral("-i"), QStringLiteral("-m"), Path("users"), user},
                 password.toUtf8());
}

bool RadicaleServer::NewCertificate() {
  return RunTool(QStringLiteral("openssl"),
                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                  QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                  QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                  QStringLiteral("-keyout"), Path("key.pem"), QStringLiteral("-out"),
                  Path("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                  QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
                 {});
}

// Keeps the text after the first '=' and uppercases it; "x=ab:cd" becomes "AB:CD". Without an '=',
// indexOf gives -1 and the whole line is kept. If openssl prints nothing, the result is empty.
QString RadicaleServer::CertificateFingerprint() const {
  QProcess tool;
  tool.start(QStringLiteral("openssl"),
             {QStringLiteral("x509"), QStringLiteral("-in"), Path("cert.pem"),
              QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
  tool.waitForFinished(30000);
  const QString line = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
  return line.mid(line.indexOf(QLatin1Char('=')) + 1).toUpper();
}

QUrl RadicaleServer::CreateCalendar(const QString &user, const QString &password,
                                    const QString &name) {
  QUrl url = BaseUrl();
  url.setPath(QStringLiteral("/%1/%2/").arg(user, name));
  const QByteArray body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
      "<D:set><D:prop><D:displayname>" +
      name.toUtf8() + "</D:displayname></D:prop></D:set></C:mkcalendar>";
  const DavAnswer answer = Request("MKCALENDAR", url, user, password, body,
                                   {{"Content-Type", "application/xml; charset=utf-8"}});
  // MKCALENDAR answers 201 Created only when the collection was made; any other status, including
  // 0 for no answer, is reported.
  if (answer.status != 201) {
    error_ = QStringLiteral("MKCALENDAR %1 gave %2: %3")
                 .arg(url.toString())
                 .arg(answer.status)
                 .arg(QString::fromUtf8(answer.body));
    return {};
  }
  return url;
}

// Basic auth encodes "user:password" in Base64, so "a" and "b" give "Basic YTpi". Any status
// attribute missing, as when there is no connection, converts to 0.
DavAnswer RadicaleServer::Request(const QByteArray &verb, const QUrl &url, const QString &user,
                                  const QString &password, const QByteArray &body,
                                  const QList<std::pair<QByteArray, QByteArray>> &headers) const {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setRawHeader("Authorization",
                       "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
  for (const auto &[name, value] : headers) {
    request.setRawHeader(name, value);
  }
  request.setTransferTimeout(30000);
  // The reply is declared after the manager, so it is deleted first.
  const std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb, body));
  QObject::connect(reply.get(), &QNetworkReply::sslErrors,
                   [&reply](const QList<QSslError> &errors) { reply->ignoreSslErrors(errors); });
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that already finished has emitted its signal, so exec() would never be quit; the check
  // skips the loop then.
  if (!reply->isFinished()) {
    loop.exec();
  }
  return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
          reply->rawHeader("ETag")};
}

}  // namespace quellora::test
