#pragma once

#include "CliRun.h"
#include "cli/CliMain.h"
#include "cli/FullCli.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace quellora::test {

// A standard stream of this process sent into a temporary file while the object lives.
class CapturedStream {
 public:
  explicit CapturedStream(std::FILE *stream) : stream_(stream), fd_(::fileno(stream)) {
    std::fflush(stream_);
    if (file_.open()) {
      saved_ = ::dup(fd_);
      ::dup2(file_.handle(), fd_);
    }
  }
  ~CapturedStream() { Restore(); }
  CapturedStream(const CapturedStream &) = delete;
  CapturedStream &operator=(const CapturedStream &) = delete;

  // Ends the capture; what was written meanwhile, as UTF-8 text.
  QString Text() {
    Restore();
    QFile written(file_.fileName());
    return written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stream_);
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
  }

  std::FILE *stream_;
  int fd_;
  int saved_ = -1;
  QTemporaryFile file_;
};

// Runs quellora-cli's entry function in this process on the given home, with the commands of
// quellora-cli-full, as the built programs together run it: the exit code and what it wrote to
// standard output and standard error. For checks of the arguments, many of which would cost a
// process each.
inline CliRun RunCliInProcess(const QString &home, QStringList args) {
  args.prepend(QStringLiteral("quellora-cli"));
  args << QStringLiteral("--home") << home;
  std::vector<QByteArray> words;
  for (const QString &arg : args) words.push_back(arg.toUtf8());
  std::vector<char *> argv;
  for (QByteArray &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  CapturedStream out(stdout);
  CapturedStream err(stderr);
  const int code =
      cli::RunCli(static_cast<int>(words.size()), argv.data(), &cli::RunFullCliCommand);
  return CliRun{code, out.Text(), err.Text()};
}

}  // namespace quellora::test
