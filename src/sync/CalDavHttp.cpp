/*
 * Sends each CalDAV request through Qt's network manager and blocks on a local event loop until
 * the reply finishes. It then packs the status, body and ETag, or an error, into an HttpAnswer.
 * The sslErrors handler records the peer certificate's fingerprint and ignores the errors only
 * when it equals the accepted one. After the loop, a refusal recorded by that handler takes
 * precedence over any HTTP status. NetworkError turns Qt's error codes into messages that name the
 * server.
 */
#include "sync/CalDavHttp.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>

#include <memory>

namespace quellora {
namespace {

// Makes the comparison ignore colons, spaces and case: "ab:cd" and "AB CD" both become ABCD.
QString Canonical(QString fingerprint) {
  return fingerprint.remove(QLatin1Char(':')).remove(QLatin1Char(' ')).toUpper();
}

// What the sslErrors handler found, for the words after the reply has failed.
struct TlsVerdict {
  bool refused = false;
  QString fingerprint;
};

}  // namespace

QString CertificateFingerprint(const QSslCertificate &certificate) {
  return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

CalDavHttp::CalDavHttp(const QString &user, const QString &password, QString acceptedFingerprint,
                       std::chrono::milliseconds timeout)
    : authorization_("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64()),
      acceptedFingerprint_(std::move(acceptedFingerprint)),
      timeout_(timeout) {
  // Redirects are followed only when they do not go from HTTPS to HTTP.
  manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString CalDavHttp::ServerName(const QUrl &url) {
  return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

HttpAnswer CalDavHttp::Send(const QByteArray &verb, const QUrl &url, const HttpHeaders &headers,
                            const QByteArray &body) {
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", authorization_);
  request.setRawHeader("User-Agent", "Quellora");
  for (const auto &[name, value] : headers) {
    request.setRawHeader(name, value);
  }
  // The time-out bounds how long the transfer may stall, not the whole request.
  request.setTransferTimeout(static_cast<int>(timeout_.count()));
  // The reply is deleted when Send returns, which also drops the connections whose lambdas capture
  // it and tls by reference.
  const std::unique_ptr<QNetworkReply> reply(manager_.sendCustomRequest(request, verb, body));

  TlsVerdict tls;
  QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&](const QList<QSslError> &errors) {
    // The peer certificate can be unset when errors fire; the first error's certificate is used
    // then.
    QSslCertificate peer = reply->sslConfiguration().peerCertificate();
    if (peer.isNull() && !errors.isEmpty()) {
      peer = errors.first().certificate();
    }
    tls.fingerprint = CertificateFingerprint(peer);
    if (!acceptedFingerprint_.isEmpty() && !peer.isNull() &&
        Canonical(tls.fingerprint) == Canonical(acceptedFingerprint_)) {
      // Only these errors of this certificate are ignored.
      reply->ignoreSslErrors(errors);
    } else {
      tls.refused = true;
    }
  });
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Skipping exec for a reply that is already finished keeps the loop from waiting for a finished
  // signal that was already emitted.
  if (!reply->isFinished()) {
    // User input is held back during the wait while network events keep running.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  HttpAnswer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // This is checked before the status: the connection was aborted, and the message and error carry
  // the fingerprint the user needs to accept it.
  if (tls.refused) {
    answer.error = {RemoteStatus::UntrustedCertificate,
                    QStringLiteral("无法验证服务器 %1 的证书（SHA-256 指纹 %2），连接已中止")
                        .arg(ServerName(url), tls.fingerprint),
                    tls.fingerprint};
    return answer;
  }
  // Status 0 means no HTTP answer arrived, so Qt's error code is turned into words instead.
  if (answer.status == 0) {
    answer.error = NetworkError(reply->error(), reply->errorString(), url);
    return answer;
  }
  answer.body = reply->readAll();
  answer.etag = reply->rawHeader("ETag");
  return answer;
}

RemoteError CalDavHttp::NetworkError(int code, const QString &detail, const QUrl &url) const {
  const QString server = ServerName(url);
  QString words;
  switch (static_cast<QNetworkReply::NetworkError>(code)) {
    case QNetworkReply::ConnectionRefusedError:
      words = QStringLiteral("无法连接服务器 %1：连接被拒绝（服务器可能没有运行）").arg(server);
      break;
    case QNetworkReply::HostNotFoundError:
      words = QStringLiteral("找不到服务器 %1（请检查地址和网络）").arg(server);
      break;
    case QNetworkReply::TimeoutError:
    // A transfer time-out aborts the reply, which Qt reports as a cancel, so both get the time-out
    // text.
    case QNetworkReply::OperationCanceledError:
      words = QStringLiteral("服务器 %1 在 %2 秒内没有应答")
                  .arg(server)
                  .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count());
      break;
    case QNetworkReply::RemoteHostClosedError:
      words = QStringLiteral("服务器 %1 中途断开了连接").arg(server);
      break;
    case QNetworkReply::SslHandshakeFailedError:
      words = QStringLiteral("与服务器 %1 建立加密连接失败：%2").arg(server, detail);
      break;
    default:
      words = QStringLiteral("与服务器 %1 的连接出错：%2").arg(server, detail);
      break;
  }
  return {RemoteStatus::Failed, words, {}};
}

}  // namespace quellora
