#pragma once

#include "sync/CalDavClient.h"

#include <QObject>
#include <QString>

namespace quellora {

// What the settings' 同步 section asks of the program's sync.
class SyncControl : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Whether the server takes this account; blocks on a loop of its own (the window still paints).
  virtual RemoteError CheckAccount(const CalDavAccount &account) = 0;
  // The account in config.ini changed: sync by its new settings, starting now.
  virtual void AccountChanged() = 0;
  virtual void SyncNow() = 0;
  // The last sync (its time and summary, or its error in words), or what runs now.
  virtual QString Status() const = 0;

 signals:
  void StatusChanged(const QString &status);
};

// The question whether to trust a certificate that did not verify, with its fingerprint.
inline QString TrustCertificateQuestion(const RemoteError &error) {
  return QStringLiteral("%1\n\n证书的 SHA-256 指纹：\n%2\n\n确认这是你的服务器的证书并信任它吗？")
      .arg(error.words, error.fingerprint);
}

}  // namespace quellora
