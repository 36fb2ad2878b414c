#pragma once

#include "sync/RemoteCollection.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <utility>

class QSslCertificate;

namespace quellora {

// The SHA-256 fingerprint of a certificate: upper-case hex pairs joined by ':'.
QString CertificateFingerprint(const QSslCertificate &certificate);

// An HTTP answer; `error` is set instead when no answer came (no connection, time-out, TLS).
struct HttpAnswer {
  int status = 0;
  QByteArray body;
  QByteArray etag;  // the ETag header, as given
  RemoteError error;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Sends one request at a time and waits for its answer on a local event loop. Basic
// authentication goes with every request, so no round trip through 401 is needed. A certificate
// that does not verify is refused unless its fingerprint is the accepted one.
class CalDavHttp {
 public:
  CalDavHttp(const QString &user, const QString &password, QString acceptedFingerprint,
             std::chrono::milliseconds timeout);

  HttpAnswer Send(const QByteArray &verb, const QUrl &url, const HttpHeaders &headers,
                  const QByteArray &body);

  // How the user sees the server in messages: host and, when given, port.
  static QString ServerName(const QUrl &url);

 private:
  RemoteError NetworkError(int code, const QString &detail, const QUrl &url) const;

  QNetworkAccessManager manager_;
  QByteArray authorization_;
  QString acceptedFingerprint_;
  std::chrono::milliseconds timeout_;
};

}  // namespace quellora
