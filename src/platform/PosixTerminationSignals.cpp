/*
 * Sends SIGTERM and SIGINT to the event loop: the first OnTermination makes a socket pair, gives
 * OnSignal its write end and watches the read end; later calls only replace the handler.
 */
#include "platform/PosixTerminationSignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace quellora {
namespace {

// A signal handler can reach nothing but this: the write end of the socket pair.
volatile std::sig_atomic_t g_signalWriteFd = -1;

void OnSignal(int signalNumber) {
  const int fd = g_signalWriteFd;
  if (fd < 0) return;
  const char byte = static_cast<char>(signalNumber);
  // The socket is non-blocking, so a full buffer drops the byte instead of stalling the handler,
  // and a byte already waiting still wakes the reader.
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
}

}  // namespace

PosixTerminationSignals::PosixTerminationSignals(QObject *parent) : QObject(parent) {}

void PosixTerminationSignals::OnTermination(std::function<void()> handler) {
  handler_ = std::move(handler);
  if (notifier_ != nullptr) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
  g_signalWriteFd = fds_[0];
  notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    // Reads until the socket is empty, so several signals that arrive before the loop runs lead to
    // one handler call.
    while (::read(fds_[1], buffer, sizeof buffer) > 0) {
    }
    if (handler_) handler_();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

PosixTerminationSignals::~PosixTerminationSignals() {
  if (notifier_ != nullptr) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    g_signalWriteFd = -1;
  }
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace quellora
