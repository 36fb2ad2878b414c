/*
 * Records each notice and question in one ordered list and answers questions from a first-in,
 * first-out queue. Notices and Questions filter that list by kind.
 */
#include "RecordingDialogService.h"

namespace quellora {

void RecordingDialogService::ShowNotice(const QString &message, const QString &title) {
  // An empty title is recorded as the default title.
  entries_.append({Kind::Notice, message, title.isEmpty() ? kDefaultNoticeTitle : title});
}

bool RecordingDialogService::AskConfirm(const QString &message, const QString &title) {
  entries_.append({Kind::Confirm, message, title.isEmpty() ? kDefaultConfirmTitle : title});
  // The question is recorded before it is answered. With an empty queue it counts as unscripted
  // and gets false.
  if (answers_.empty()) {
    ++unscripted_;
    return false;
  }
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

QStringList RecordingDialogService::Notices() const {
  QStringList out;
  for (const Entry &e : entries_) {
    if (e.kind == Kind::Notice) out.append(e.message);
  }
  return out;
}

QStringList RecordingDialogService::Questions() const {
  QStringList out;
  for (const Entry &e : entries_) {
    if (e.kind == Kind::Confirm) out.append(e.message);
  }
  return out;
}

void RecordingDialogService::Clear() {
  // Leftover scripted answers are dropped too, so the next test starts with none.
  entries_.clear();
  answers_.clear();
  unscripted_ = 0;
}

}  // namespace quellora
