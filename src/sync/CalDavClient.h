#pragma once

#include "sync/RemoteCollection.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace quellora {

// Where the reminders live on a server, and who we are there.
struct CalDavAccount {
  QUrl collection;  // the calendar collection, e.g. https://host/dav/user/calendar/
  QString user;
  QString password;
  // The SHA-256 fingerprint (hex pairs joined by ':') of a certificate that does not verify but
  // which the user accepted once; empty for none. Any other certificate that fails is refused.
  QString acceptedFingerprint;
};

// The calendar collection of a CalDAV server (RFC 4791), over HTTP(S) with basic authentication.
// Each call blocks on its own event loop until the answer or the time-out, so a client is used
// from one thread, the one that made it.
class CalDavClient final : public RemoteCollection {
 public:
  explicit CalDavClient(CalDavAccount account,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
  ~CalDavClient() override;
  CalDavClient(const CalDavClient &) = delete;
  CalDavClient &operator=(const CalDavClient &) = delete;

  RemoteError Check() override;
  RemoteResult<RemoteChanges> Changes(const QByteArray &token) override;
  RemoteResult<std::vector<RemoteResource>> Fetch(const std::vector<QString> &hrefs) override;
  RemoteResult<QByteArray> Create(const QString &href, const QByteArray &body) override;
  RemoteResult<QByteArray> Replace(const QString &href, const QByteArray &body,
                                   const QByteArray &etag) override;
  RemoteError Remove(const QString &href, const QByteArray &etag) override;
  QString HrefFor(const QString &uid) const override;

 private:
  class Transport;
  std::unique_ptr<Transport> transport_;
  CalDavAccount account_;
};

}  // namespace quellora
