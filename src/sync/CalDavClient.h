#pragma once

#include "sync/RemoteCollection.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace quellora {

namespace caldav {
struct DavMultiStatus;
}  // namespace caldav

// Where the reminders live on a server, and who we are there.
struct CalDavAccount {
  QUrl collection;  // the calendar collection, e.g. https://host/dav/user/calendar/
  QString user;
  QString password;
  // The SHA-256 fingerprint (hex pairs joined by ':') of a certificate that does not verify but
  // which the user accepted once; empty for none. Any other certificate that fails is refused.
  QString acceptedFingerprint;
};

class CalDavHttp;
struct HttpAnswer;

// The calendar collection of a CalDAV server (RFC 4791), over HTTP(S) with basic authentication.
// Each call blocks on its own event loop until the answer or the time-out (the time the transfer
// may stand still), so a client is used from one thread, the one that made it.
// Hrefs it gives are paths in one canonical percent-encoding (see caldav::NormalizeHref), so a
// listing's href and HrefFor's compare equal. Bodies read from the server end their lines in CRLF.
// Replace of a resource someone removed meanwhile gives PreconditionFailed, as an If-Match that
// matches nothing must (RFC 7232); NotFound only where a server answers 404 instead.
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
  QUrl UrlOf(const QString &href) const;
  HttpAnswer Send(const QByteArray &verb, const QUrl &url, const QByteArray &depth,
                  const QByteArray &body);
  // The words for an answer whose status the caller did not expect.
  RemoteError StatusError(const HttpAnswer &answer, const QUrl &url) const;
  // The multistatus (207) the answer must be, or the error that says why it is not one.
  RemoteError MultiStatusOf(const HttpAnswer &answer, const QUrl &url,
                            caldav::DavMultiStatus *status) const;
  // sync-collection; nothing when the server cannot answer it for this token.
  std::optional<RemoteResult<RemoteChanges>> SyncCollection(const QByteArray &token);
  RemoteResult<RemoteChanges> Listing();
  RemoteResult<std::vector<RemoteResource>> FetchBatch(const std::vector<QString> &hrefs);
  RemoteResult<QByteArray> Put(const QString &href, const QByteArray &body,
                               const QByteArray &condition, const QByteArray &value);
  bool IsMember(const QString &href) const;

  CalDavAccount account_;
  QString collectionPath_;  // canonical, ends in '/'
  std::unique_ptr<CalDavHttp> http_;
};

}  // namespace quellora
