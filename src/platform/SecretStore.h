#pragma once

#include <QString>

#include <optional>

namespace quellora {

// The desktop's store of secrets (the Secret Service, a wallet): where an account's password
// lives, so that it is never written into the home's files.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // How a call ended. `error` is empty on success and otherwise says in Chinese what went wrong.
  struct Result {
    QString error;
    bool Ok() const { return error.isEmpty(); }
  };
  struct ReadResult {
    QString error;
    std::optional<QString> secret;  // nothing when the store holds none for the key
    bool Ok() const { return error.isEmpty(); }
  };

  // Whether the desktop has a store at all; when it has none, `Why` says so in words.
  virtual bool Available() = 0;
  virtual QString Why() const = 0;
  // The secret kept under `key`, or nothing when none is kept (which is no error).
  virtual ReadResult Read(const QString &key) = 0;
  virtual Result Write(const QString &key, const QString &secret) = 0;
  // Removing a secret that is not there is no error.
  virtual Result Remove(const QString &key) = 0;
};

// The key an account's password is kept under: the user and the collection, so that two
// accounts on one server keep two passwords.
QString SecretKeyForAccount(const QString &collectionUrl, const QString &user);

}  // namespace quellora
