#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <utility>

namespace quellora::test {

// An answer of the server to a request made by RadicaleServer::Request.
struct DavAnswer {
  int status = 0;  // 0: no answer
  QByteArray body;
  QByteArray etag;
};

// A CalDAV server of our own for a test: Radicale as a child process on 127.0.0.1 with a free
// port, a temporary storage folder, htpasswd accounts and owner-only rights. Started by the
// constructor and killed by the destructor; Stop and Start again keep the port and the storage.
// With `tls`, it serves https with a self-signed certificate made by openssl.
class RadicaleServer {
 public:
  struct Options {
    bool tls = false;
  };
  RadicaleServer() : RadicaleServer(Options{}) {}
  explicit RadicaleServer(Options options);
  ~RadicaleServer();
  RadicaleServer(const RadicaleServer &) = delete;
  RadicaleServer &operator=(const RadicaleServer &) = delete;

  // True once the server answers; otherwise Error() says why.
  bool Start();
  void Stop();
  bool Running() const;
  QString Error() const { return error_; }

  int Port() const { return port_; }
  // The server's process id while it runs (0 otherwise), and the folder it keeps collections in.
  qint64 ProcessId() const { return Running() ? process_->processId() : 0; }
  QString StorageFolder() const { return Path("storage"); }
  QUrl BaseUrl() const;
  // Adds (or changes) an account in the htpasswd file; the server reads it at each login.
  bool AddUser(const QString &user, const QString &password);
  // Makes /user/name/ a calendar collection (MKCALENDAR) and gives its URL; empty on failure.
  QUrl CreateCalendar(const QString &user, const QString &password, const QString &name);

  // A plain request as another client would send it (certificate errors ignored).
  DavAnswer Request(const QByteArray &verb, const QUrl &url, const QString &user,
                    const QString &password, const QByteArray &body = {},
                    const QList<std::pair<QByteArray, QByteArray>> &headers = {}) const;

  // With tls: makes a new self-signed certificate; the server uses it from its next Start.
  bool NewCertificate();
  // The SHA-256 fingerprint of the current certificate as openssl prints it (AA:BB:…).
  QString CertificateFingerprint() const;

 private:
  bool WriteConfig();
  bool WaitUntilAnswering();
  QString Path(const char *name) const;
  bool RunTool(const QString &program, const QStringList &arguments, const QByteArray &input,
               QByteArray *output = nullptr);

  Options options_;
  QTemporaryDir dir_;
  int port_ = 0;
  std::unique_ptr<QProcess> process_;
  QString error_;
};

}  // namespace quellora::test
