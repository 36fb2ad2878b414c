#pragma once

#include "common/DateBoxes.h"
#include "widgets/FormParts.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <functional>

class QTreeWidget;

namespace quellora {

class Clock;
class GraphicButton;

// An edit box whose input limit is counted in GBK bytes, the measure of the stored data; typed
// or pasted text beyond it is cut on a character boundary. Optionally digits only.
class LimitedTextBox : public QLineEdit {
  Q_OBJECT
 public:
  // maxBytes 0: no limit.
  LimitedTextBox(const QString &objectName, QWidget *parent, int maxBytes = 0);
  // Digits only, at most `maxDigits` of them.
  static LimitedTextBox *Digits(const QString &objectName, QWidget *parent, int maxDigits);

  int MaxBytes() const { return maxBytes_; }
  // Shows a stored value whole. The limit keeps what is typed within the field; setText would run
  // it too, so that a value stored longer (converted from the earlier version) would be cut by
  // being shown and then saved cut.
  void ShowStoredText(const QString &text);
  // Selects the whole text when the left button is released in the box.
  void SetSelectAllOnRelease(bool on) { selectAllOnRelease_ = on; }

 signals:
  void FocusLost();

 protected:
  void focusOutEvent(QFocusEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  int maxBytes_;
  bool selectAllOnRelease_ = false;
};

// A label that stands as the face of a control: a press of the left button is reported.
class FaceLabel : public QLabel {
  Q_OBJECT
 public:
  FaceLabel(const QString &objectName, const QString &text, QWidget *parent);

 signals:
  void Pressed();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// The year, month and day boxes of an editor: they read and write the texts and correct them
// (NormaliseDateBoxes) when one of them loses the focus.
class DateBoxTrio {
 public:
  DateBoxTrio(LimitedTextBox *year, LimitedTextBox *month, LimitedTextBox *day, const Clock &clock);
  DateBoxTrio(const DateBoxTrio &) = delete;
  DateBoxTrio &operator=(const DateBoxTrio &) = delete;

  DateBoxTexts Texts() const;
  void SetTexts(const DateBoxTexts &texts);
  void SetDate(DateTime date);
  // Corrects the boxes and answers their date.
  DateTime Normalise();

  LimitedTextBox *Year() const { return year_; }
  LimitedTextBox *Month() const { return month_; }
  LimitedTextBox *Day() const { return day_; }

 private:
  LimitedTextBox *year_;
  LimitedTextBox *month_;
  LimitedTextBox *day_;
  const Clock &clock_;
};

// The small picture of every list row until a skin supplies one.
QIcon ListRowIcon();

// A list with the look the pages share: one selected row at a time, no header of its own (the
// pages draw their header labels above it), no root decoration, columns of fixed widths.
void SetUpListControl(QTreeWidget *list, const QList<int> &columnWidths);

// An editor page lies over its list page and must hide it: it paints its whole area.
void HideWhatLiesBelow(QWidget *page);

struct StripButton {
  const char *name;
  const char *icon;
  const char *caption;
  std::function<void()> action;
};

// The row along the bottom of a list page: a caption, the search box (Enter runs the first
// button) and four buttons. Answers the search box.
LimitedTextBox *AddSearchStrip(QWidget *page, const QString &caption, const QString &boxName,
                               const std::array<StripButton, 4> &buttons);

}  // namespace quellora
