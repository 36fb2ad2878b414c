#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quellora {

// How a request to the calendar server ended.
enum class RemoteStatus {
  Ok,
  // If-Match or If-None-Match did not hold: someone changed the resource since we read it.
  PreconditionFailed,
  NotFound,
  // The server refused our user name or password (401/403).
  NotAuthorized,
  // The certificate did not verify and its fingerprint was not accepted; `fingerprint` says which.
  UntrustedCertificate,
  // The server refused what we sent (a 4xx other than those above, e.g. a rule it cannot
  // store): the resource, not the connection, is at fault.
  Refused,
  // No connection, a time-out, a server error (5xx) or an answer we could not read.
  Failed,
};

struct RemoteError {
  RemoteStatus status = RemoteStatus::Ok;
  QString words;        // for the user, in Chinese: what went wrong, with the server's address
  QString fingerprint;  // SHA-256 of an untrusted certificate, hex pairs joined by ':'
  bool Ok() const { return status == RemoteStatus::Ok; }
};

// A resource of the collection as a listing names it.
struct RemoteItem {
  QString href;  // the path on the server, as the server spells it (e.g. /user/cal/UID.ics)
  QByteArray etag;
};

// A resource with its body.
struct RemoteResource {
  QString href;
  QByteArray etag;
  QByteArray body;  // iCalendar text
};

// What changed on the server since a sync token; with an empty token, or where the server has
// no sync-collection report, `complete` is true and `changed` lists every resource (a full
// listing: whatever it does not name is gone).
struct RemoteChanges {
  std::vector<RemoteItem> changed;
  std::vector<QString> removed;
  QByteArray token;  // the token to ask with next time; empty when the server gives none
  bool complete = false;
};

template <typename T>
struct RemoteResult {
  RemoteError error;
  T value{};
  bool Ok() const { return error.Ok(); }
};

// One calendar collection on a server. Each call blocks until the server has answered (the
// sync runs away from the window's thread). Hrefs are as the server gives them; a new resource's
// href is made by HrefFor.
class RemoteCollection {
 public:
  virtual ~RemoteCollection() = default;
  // Checks that the collection exists and the account may use it.
  virtual RemoteError Check() = 0;
  virtual RemoteResult<RemoteChanges> Changes(const QByteArray &token) = 0;
  // The bodies of these resources (calendar-multiget); a resource gone meanwhile is left out.
  virtual RemoteResult<std::vector<RemoteResource>> Fetch(const std::vector<QString> &hrefs) = 0;
  // Creates a resource that must not exist yet (If-None-Match: *); gives its new ETag (empty
  // when the server gives none).
  virtual RemoteResult<QByteArray> Create(const QString &href, const QByteArray &body) = 0;
  // Replaces a resource only if it still has `etag` (If-Match); gives its new ETag.
  virtual RemoteResult<QByteArray> Replace(const QString &href, const QByteArray &body,
                                           const QByteArray &etag) = 0;
  // Deletes a resource only if it still has `etag` (If-Match). NotFound counts as done.
  virtual RemoteError Remove(const QString &href, const QByteArray &etag) = 0;
  // The href a new resource with this UID gets in the collection ("<collection path>UID.ics",
  // the UID percent-encoded).
  virtual QString HrefFor(const QString &uid) const = 0;
};

}  // namespace quellora
