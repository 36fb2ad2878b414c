#pragma once

#include "settingsui/SyncControl.h"

#include <QList>

#include <deque>

namespace quellora::test {

// The program's sync as the section sees it: the server's answers to account checks come from a
// script.
class FakeSyncControl final : public SyncControl {
 public:
  std::deque<RemoteError> answers;
  QList<CalDavAccount> checked;
  int accountChanges = 0;
  int syncs = 0;
  QString status = QStringLiteral("尚未同步");

  RemoteError CheckAccount(const CalDavAccount &account) override {
    checked << account;
    if (answers.empty()) return {};
    RemoteError answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void AccountChanged() override { ++accountChanges; }
  void SyncNow() override { ++syncs; }
  QString Status() const override { return status; }
};

}  // namespace quellora::test
