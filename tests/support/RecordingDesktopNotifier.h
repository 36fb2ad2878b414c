/*
 * Plays a desktop notification server in memory. Show records each notification and gives it an
 * id, and Close records the id and reports it closed. Invoke and Dismiss pass the user's answers
 * to the handlers the program registered through OnActionInvoked and OnClosed.
 */
#pragma once

#include "platform/DesktopNotifier.h"

#include <QList>

#include <functional>
#include <utility>

namespace quellora::test {

// Records the notifications shown and closed; Invoke() and Dismiss() play the user's answers.
class RecordingDesktopNotifier final : public DesktopNotifier {
 public:
  struct Shown {
    quint32 id = 0;
    QString summary;
    QString body;
    QList<NotificationAction> actions;
    bool critical = false;
    quint32 replacesId = 0;
  };

  bool available = true;
  bool supportsActions = true;
  QList<Shown> shown;
  QList<quint32> closed;  // ids passed to Close()

  bool Available() override { return available; }
  // Actions count as supported only while the notifier is available at all.
  bool SupportsActions() override { return available && supportsActions; }
  quint32 Show(const QString &summary, const QString &body,
               const QList<NotificationAction> &actions, bool critical,
               quint32 replacesId = 0) override {
    // When unavailable, nothing is recorded and id 0 is returned.
    if (!available) return 0;
    // A replacement keeps the id it replaces; otherwise ids count up from 1.
    const quint32 id = replacesId != 0 ? replacesId : ++lastId_;
    shown.append({id, summary, body, actions, critical, replacesId});
    return id;
  }
  void Close(quint32 id) override {
    closed << id;
    // Close reports the reason Closed, while Dismiss reports Dismissed, so a test can tell the two
    // apart.
    if (closedHandler_) closedHandler_(id, NotificationClosedReason::Closed);
  }
  void OnActionInvoked(std::function<void(quint32 id, const QString &key)> handler) override {
    actionHandler_ = std::move(handler);
  }
  void OnClosed(std::function<void(quint32 id, NotificationClosedReason reason)> handler) override {
    closedHandler_ = std::move(handler);
  }

  void Invoke(quint32 id, const QString &key) {
    if (actionHandler_) actionHandler_(id, key);
  }
  void Dismiss(quint32 id) {
    if (closedHandler_) closedHandler_(id, NotificationClosedReason::Dismissed);
  }

 private:
  quint32 lastId_ = 0;
  std::function<void(quint32, const QString &)> actionHandler_;
  std::function<void(quint32, NotificationClosedReason)> closedHandler_;
};

}  // namespace quellora::test
