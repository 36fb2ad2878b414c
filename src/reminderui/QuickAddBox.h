#pragma once

#include "reminders/ReminderRecord.h"
#include "reminders/Schedule.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace quellora {

class Clock;

// The quick-add box 快速添加框 and under it the preview 快速添加预览: every change of the line is
// read anew at the clock's moment and shown in words, or the reader's message when the line is
// not understood; an empty line hides the preview. Enter hands the line on to be stored; a
// double-click on the preview of an understood line hands on its record for the editor. The
// height follows the preview, whose words wrap.
class QuickAddBox : public QWidget {
  Q_OBJECT
 public:
  QuickAddBox(const Clock &clock, DayCalendars calendars, QWidget *parent);

  QLineEdit *Line() const { return line_; }
  QLabel *Preview() const { return preview_; }
  // The box takes this width and the height its preview needs.
  void SetWidth(int width);
  // After the line was stored: the box is emptied and the preview says so for a moment.
  void ShowAdded(const QString &content);
  // Storing refused the line: the reason in the preview, the line kept for mending.
  void ShowProblem(const QString &message);
  void FocusLine();

 signals:
  // Enter on a line (not on an empty one).
  void Submitted(const QString &line);
  // A double-click on the preview of an understood line: its record, not stored.
  void EditRequested(const ReminderRecord &record);
  // The height changed with the preview.
  void Resized();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  enum class Tone { Reading, Problem, Done };
  void Reread();
  void ShowPreview(const QString &text, Tone tone);
  void FitHeight();

  const Clock &clock_;
  DayCalendars calendars_;
  QLineEdit *line_;
  QLabel *preview_;
  QTimer *doneTimer_;
};

}  // namespace quellora
