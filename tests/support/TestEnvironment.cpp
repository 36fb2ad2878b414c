/*
 * Builds one temporary root for the test process and points HOME, the XDG folders and the
 * program's home into it through the process environment. The root is held in a function-local
 * static, so TestRoot and FreshFolder find it after PrepareIsolatedEnvironment has run.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace quellora::test {
namespace {

// Made on first use and kept until the process ends; QTemporaryDir deletes the folder with
// everything below it when it is destroyed.
std::unique_ptr<QTemporaryDir> &RootHolder() {
  static std::unique_ptr<QTemporaryDir> root;
  return root;
}

void SetEnv(const char *name, const QString &value) {
  ::setenv(name, value.toLocal8Bit().constData(), 1);
}

}  // namespace

void PrepareIsolatedEnvironment() {
  auto &root = RootHolder();
  root =
      std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quellora-test-XXXXXX"));
  const QString base = root->path();
  for (const char *sub : {"home", "config", "data", "runtime", "quellora"}) {
    QDir(base).mkpath(QString::fromLatin1(sub));
  }
  // Owner-only access, as the XDG base directory rules ask of the runtime folder.
  QFile::setPermissions(base + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  SetEnv("HOME", base + QStringLiteral("/home"));
  SetEnv("XDG_CONFIG_HOME", base + QStringLiteral("/config"));
  SetEnv("XDG_DATA_HOME", base + QStringLiteral("/data"));
  SetEnv("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
  SetEnv("QUELLORA_HOME", base + QStringLiteral("/quellora"));
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  // A TZ the caller already set is kept; tzset then makes the C library read whichever value is in
  // force.
  if (std::getenv("TZ") == nullptr) {
    ::setenv("TZ", "Asia/Shanghai", 1);
  }
  ::tzset();
}

QString TestRoot() { return RootHolder() ? RootHolder()->path() : QString(); }

QString FreshFolder(const QString &hint) {
  static int counter = 0;
  // The counter keeps paths unique within the process, e.g. two calls with the default hint give
  // cases/case-1 and cases/case-2 below the root.
  const QString path = TestRoot() + QStringLiteral("/cases/%1-%2").arg(hint).arg(++counter);
  QDir().mkpath(path);
  return path;
}

QString FileText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace quellora::test
