#pragma once

#include "platform/SecretStore.h"

#include <chrono>

namespace quellora {

// The desktop's secret store through QtKeychain (the Secret Service, or a wallet). QtKeychain's
// jobs answer through the event loop, so each call waits on a loop of its own, bounded by
// `timeout` (a store that waits for the user to unlock it may take a while). Any thread with a
// Qt event dispatcher may call it, one call at a time.
class KeychainSecretStore final : public SecretStore {
 public:
  explicit KeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(60));

  bool Available() override;
  QString Why() const override { return why_; }
  ReadResult Read(const QString &key) override;
  Result Write(const QString &key, const QString &secret) override;
  Result Remove(const QString &key) override;

  // The service name the secrets are kept under.
  static QString Service();

 private:
  std::chrono::milliseconds timeout_;
  std::optional<bool> available_;
  QString why_;
};

}  // namespace quellora
