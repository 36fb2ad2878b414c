#pragma once

#include "reminders/ReminderRecord.h"
#include "reminderui/DateTimeBoxes.h"
#include "widgets/PageFrameWidget.h"
#include "widgets/PageKeys.h"

#include <array>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quellora {

class Clock;
class DialogService;
class FaceLabel;
class GraphicCheckBox;
class LimitedTextBox;
class LunarCalendar;
class PasswordLock;
class ReminderStore;
class SettingsStore;

// The reminder editor 添加提醒框, for a new reminder (id 0) and for a stored one. Every choice is a
// hidden drop-down list shown by its caption or read-only box and opened from it or its drop
// button; a choice by the user runs that list's change rule, a selection set by code never does.
class ReminderEditorPage : public PageFrameWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 301;

  // Asks for a file to open: (dialog caption, filter in Qt's form) → path, "" when cancelled.
  using FilePicker = std::function<QString(const QString &caption, const QString &filter)>;

  ReminderEditorPage(ReminderStore &store, const LunarCalendar &calendar, const Clock &clock,
                     DialogService &dialogs, SettingsStore &settings, const PasswordLock &lock,
                     QWidget *parent);

  void SetFilePicker(FilePicker picker) { pickFile_ = std::move(picker); }

  // Whether the computer can be woken for a reminder; when not, `why` (if given) gets the reason,
  // worded for the user. Until one is set, waking counts as available.
  using WakeCheck = std::function<bool(QString *why)>;
  void SetWakeCheck(WakeCheck check);

  // A fresh blank reminder; with the add settings kept (zdbcxz) the last ones are restored.
  void ResetReminderEditor(bool fromCalendar);
  // The calendar's add: the Gregorian day it was asked for, after ResetReminderEditor(true).
  void PresetDate(DateTime date);
  // The stored reminder as the working record, shown for modifying.
  void LoadReminderIntoEditor(int id);
  // A record made elsewhere (the quick-add box) shown as a new reminder, stored only when the
  // user saves it; the page is shown by the caller.
  void ShowPreparedRecord(const ReminderRecord &record);
  void NormaliseDateTimeBoxes();
  // 确定按钮. True when the reminder was stored.
  bool SaveReminderFromEditor();
  // The editing viewer's confirmed text.
  void TakeEditedContent(const QString &text);

  // A choice from one of the hidden lists, as the user makes it: its change rule runs.
  void Choose(QComboBox *list, int index);
  const ReminderRecord &WorkingRecord() const { return record_; }

 signals:
  void ShowPageRequested(PageKey key);
  // After a successful save: the list appends (added) or re-renders the row of `id`.
  void Saved(int id, bool added);
  // 选择文件按钮1: the content editing viewer with the content box's text.
  void ContentEditRequested(const QString &text);

 private:
  // The entries of the time kind, unit and month lists, in list order. The date kind, mode and
  // task lists hold DateKind, ReminderMode and ReminderTask in the order of their codes.
  enum class TimeKind { Clock, Countdown };
  enum class UnitEntry { Minutes, FreshMinutes };
  enum class MonthEntry { Plain, Leap };

  void Build();
  // The record as the working record, every control set from it.
  void ShowRecord(const ReminderRecord &record);
  void ConnectParts();
  QAbstractButton *Button(const char *name) const;
  void OpenList(QComboBox *list, QWidget *anchor);
  void DateKindChosen();
  void TimeKindChosen();
  void ModeChosen();
  void TaskChosen();
  void UnitChosen();
  void LeapChosen();
  void ForceClicked(bool checked);
  void TakePickedPath(LimitedTextBox *box, const QString &field, const QString &path);
  void PickSound();
  void PickProgram();
  void SetDateColour(const QColor &colour);
  void SetMark(MonthMark mark);
  void SetBoxes(const DateTimeBoxTexts &texts);
  void SetDateBoxes(int year, int month, int day);
  void SetTimeBoxes(int hour, int minute, int second);
  void SetDateBoxesEnabled(bool enabled);
  DateTimeBoxTexts Boxes() const;
  void SetUnit(UnitEntry unit);
  void ShowMode(ReminderMode mode);
  void RestoreSound();
  QString ModeName() const;
  // The working-day rule and the weekday filter: the rules that fit the mode are choosable, the
  // weekdays only for the modes that read them.
  void FitWorkdayChoices();
  void ShowWorkdayRule();
  void ShowWorkdays(WorkdayRule rule, const QString &txgl);
  QString SkippedWeekdays() const;  // txgl of the boxes
  void WeekdayClicked(GraphicCheckBox *box, bool checked);
  // How the reminder is delivered: the wake box is for a computer that can be woken, the
  // notification box for reminders (a power task counts down in its own window).
  void FitWakeBox();
  void FitNotifyBox();
  void ShowDelivery(int lateLimit, bool wake, bool notify);

  ReminderStore &store_;
  const LunarCalendar &calendar_;
  const Clock &clock_;
  DialogService &dialogs_;
  SettingsStore &settings_;
  const PasswordLock &lock_;
  FilePicker pickFile_;
  WakeCheck wakeCheck_;
  ReminderRecord record_;
  MonthMark mark_ = MonthMark::Plain;

  QComboBox *dateKind_ = nullptr;
  QComboBox *timeKind_ = nullptr;
  QComboBox *mode_ = nullptr;
  QComboBox *task_ = nullptr;
  QComboBox *unit_ = nullptr;
  QComboBox *leap_ = nullptr;
  QComboBox *workday_ = nullptr;
  FaceLabel *dateLabel_ = nullptr;
  FaceLabel *timeLabel_ = nullptr;
  FaceLabel *monthLabel_ = nullptr;
  FaceLabel *unitLabel_ = nullptr;
  QLineEdit *modeBox_ = nullptr;
  QLineEdit *taskBox_ = nullptr;
  QLineEdit *workdayBox_ = nullptr;
  LimitedTextBox *year_ = nullptr;
  LimitedTextBox *month_ = nullptr;
  LimitedTextBox *day_ = nullptr;
  LimitedTextBox *hour_ = nullptr;
  LimitedTextBox *minute_ = nullptr;
  LimitedTextBox *second_ = nullptr;
  LimitedTextBox *repeat_ = nullptr;
  LimitedTextBox *count_ = nullptr;
  LimitedTextBox *delay_ = nullptr;
  LimitedTextBox *closeAfter_ = nullptr;
  LimitedTextBox *content_ = nullptr;
  LimitedTextBox *sound_ = nullptr;
  LimitedTextBox *program_ = nullptr;
  LimitedTextBox *web_ = nullptr;
  GraphicCheckBox *protect_ = nullptr;
  GraphicCheckBox *force_ = nullptr;
  GraphicCheckBox *noPopup_ = nullptr;
  LimitedTextBox *lateLimit_ = nullptr;
  GraphicCheckBox *wake_ = nullptr;
  GraphicCheckBox *notify_ = nullptr;
  std::array<GraphicCheckBox *, 7> weekdays_{};  // 一 … 日
};

}  // namespace quellora
