#pragma once

#include "platform/SecretStore.h"

#include <QHash>

namespace quellora::test {

// A secret store in memory; `available` false plays a desktop without one.
class MemorySecretStore final : public SecretStore {
 public:
  bool available = true;
  QString failWrites;  // when set, every write fails with these words
  QHash<QString, QString> secrets;
  int reads = 0;

  bool Available() override { return available; }
  QString Why() const override {
    return available ? QString() : QStringLiteral("这个桌面没有可用的密钥存储（测试）");
  }
  ReadResult Read(const QString &key) override {
    ++reads;
    if (!available) return {Why(), std::nullopt};
    if (!secrets.contains(key)) return {};
    return {QString(), secrets.value(key)};
  }
  Result Write(const QString &key, const QString &secret) override {
    if (!available) return {Why()};
    if (!failWrites.isEmpty()) return {failWrites};
    secrets.insert(key, secret);
    return {};
  }
  Result Remove(const QString &key) override {
    if (!available) return {Why()};
    secrets.remove(key);
    return {};
  }
};

}  // namespace quellora::test
