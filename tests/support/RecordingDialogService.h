#pragma once

#include "dialogs/DialogService.h"

#include <QList>
#include <QString>

#include <deque>

namespace quellora {

// A dialog service for tests: records every message and question with the title the window would
// show, and answers questions from a queue. A question without a scripted answer is answered
// "no" and counted, so a test can tell an unexpected question from an expected refusal.
class RecordingDialogService : public DialogService {
 public:
  enum class Kind { Notice, Confirm };
  struct Entry {
    Kind kind;
    QString message;
    QString title;
  };

  void ShowNotice(const QString &message, const QString &title = QString()) override;
  bool AskConfirm(const QString &message, const QString &title = QString()) override;

  void QueueAnswer(bool answer) { answers_.push_back(answer); }

  const QList<Entry> &Entries() const { return entries_; }
  // The messages of the notices, in order.
  QStringList Notices() const;
  // The texts of the questions, in order.
  QStringList Questions() const;
  int UnscriptedQuestions() const { return unscripted_; }
  void Clear();

 private:
  QList<Entry> entries_;
  std::deque<bool> answers_;
  int unscripted_ = 0;
};

}  // namespace quellora
