/*
 * Builds the controls that the pages share: byte-limited edit boxes, clickable labels, the year,
 * month and day box trio, the list set-up and the bottom search strip. The trio listens to its
 * boxes' FocusLost signals, which LimitedTextBox emits after the base focus-out handling, and
 * writes back only the boxes whose corrected text differs.
 */
#include "widgets/PageParts.h"

#include "common/Clock.h"
#include "widgets/ChromePainter.h"
#include "widgets/GbkLengthValidator.h"
#include "widgets/GraphicButton.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace quellora {
LimitedTextBox::LimitedTextBox(const QString &objectName, QWidget *parent, int maxBytes)
    : QLineEdit(parent), maxBytes_(maxBytes) {
  setObjectName(objectName);
  // A zero limit installs no validator, so the box takes any text.
  if (maxBytes > 0) setValidator(new GbkLengthValidator(maxBytes, this));
}

LimitedTextBox *LimitedTextBox::Digits(const QString &objectName, QWidget *parent, int maxDigits) {
  auto *box = new LimitedTextBox(objectName, parent);
  // Here the length cap counts characters, while the validator with limit 0 only refuses
  // non-digits.
  box->setMaxLength(maxDigits);
  box->setValidator(new GbkLengthValidator(0, box, GbkLengthValidator::Accepts::DigitsOnly));
  box->setInputMethodHints(Qt::ImhDigitsOnly);
  return box;
}

void LimitedTextBox::ShowStoredText(const QString &text) {
  const QValidator *limit = validator();
  // With the validator taken off, setText shows the stored value whole; the same validator is put
  // back for later typing.
  setValidator(nullptr);
  setText(text);
  setValidator(limit);
}

void LimitedTextBox::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  emit FocusLost();
}

void LimitedTextBox::mouseReleaseEvent(QMouseEvent *event) {
  QLineEdit::mouseReleaseEvent(event);
  // Runs after the base handling so that the selection made here is the one that stands.
  if (selectAllOnRelease_ && event->button() == Qt::LeftButton) selectAll();
}

FaceLabel::FaceLabel(const QString &objectName, const QString &text, QWidget *parent)
    : QLabel(text, parent) {
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
}

// A left press is reported and accepted, so the label's base handling never sees it; other buttons
// go on to QLabel.
void FaceLabel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    emit Pressed();
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

DateBoxTrio::DateBoxTrio(LimitedTextBox *year, LimitedTextBox *month, LimitedTextBox *day,
                         const Clock &clock)
    : year_(year), month_(month), day_(day), clock_(clock) {
  for (LimitedTextBox *box : {year_, month_, day_}) {
    // Each box is the context of its connection, so the connection ends with the box; the lambda
    // holds `this`, so the trio has to outlive the boxes' signals.
    QObject::connect(box, &LimitedTextBox::FocusLost, box, [this] { Normalise(); });
  }
}

DateBoxTexts DateBoxTrio::Texts() const { return {year_->text(), month_->text(), day_->text()}; }

void DateBoxTrio::SetTexts(const DateBoxTexts &texts) {
  year_->setText(texts.year);
  month_->setText(texts.month);
  day_->setText(texts.day);
}

void DateBoxTrio::SetDate(DateTime date) {
  SetTexts(
      {QString::number(date.Year()), QString::number(date.Month()), QString::number(date.Day())});
}

DateTime DateBoxTrio::Normalise() {
  // The clock's current time goes to NormaliseDateBoxes together with the box texts.
  const DateBoxTexts fixed = NormaliseDateBoxes(Texts(), clock_.Now());
  // Rewriting an unchanged box would move its caret and drop its selection.
  if (fixed.year != year_->text()) year_->setText(fixed.year);
  if (fixed.month != month_->text()) month_->setText(fixed.month);
  if (fixed.day != day_->text()) day_->setText(fixed.day);
  return DateOfBoxes(fixed);
}

QIcon ListRowIcon() {
  // Built once, on the first call, and shared by every later call.
  static const QIcon icon = [] {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x6a, 0x4c, 0x9c));
    p.setBrush(QColor(0xf4, 0xef, 0xfb));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    // Three text lines, at y 5, 8 and 11.
    for (int y = 5; y <= 11; y += 3) p.drawLine(QPointF(5, y), QPointF(11, y));
    return QIcon(pixmap);
  }();
  return icon;
}

void SetUpListControl(QTreeWidget *list, const QList<int> &columnWidths) {
  list->setColumnCount(static_cast<int>(columnWidths.size()));
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setIconSize(QSize(16, 16));
  list->setAlternatingRowColors(true);
  // The columns fill the list's width; the last one is cut rather than scrolled to.
  KeepColumnsInPlace(list);
  list->setTextElideMode(Qt::ElideRight);
  list->header()->setStretchLastSection(false);
  list->header()->setMinimumSectionSize(0);
  // Every column keeps the width it is given; a width of 0 hides the column.
  for (int c = 0; c < columnWidths.size(); ++c) {
    list->header()->setSectionResizeMode(c, QHeaderView::Fixed);
    list->setColumnWidth(c, columnWidths[c]);
    list->setColumnHidden(c, columnWidths[c] == 0);
  }
}

void HideWhatLiesBelow(QWidget *page) {
  page->setAutoFillBackground(true);
  QPalette colours = page->palette();
  // The colour comes from the built-in look, not from the window's current painter.
  colours.setColor(QPalette::Window, PlainChrome().WindowColour());
  page->setPalette(colours);
}

LimitedTextBox *AddSearchStrip(QWidget *page, const QString &caption, const QString &boxName,
                               const std::array<StripButton, 4> &buttons) {
  // The strip lies at y 276 and is 22 pixels high, ending at 298 on the 300-pixel page.
  Caption(caption, page, QRect(2, 276, 42, 22));
  auto *search = new LimitedTextBox(boxName, page);
  search->setGeometry(45, 276, 141, 22);
  // Enter in the search box runs the first button's action.
  QObject::connect(search, &QLineEdit::returnPressed, page, buttons[0].action);
  // Buttons are 62 wide at a 66-pixel pitch: x 191, 257, 323 and 389, so the last ends at 451 on
  // the 461-pixel page.
  int x = 191;
  for (const StripButton &b : buttons) {
    auto *button = TextButton(b.name, b.icon, b.caption, page, QRect(x, 276, 62, 22));
    QObject::connect(button, &QAbstractButton::clicked, page, b.action);
    x += 66;
  }
  return search;
}

}  // namespace quellora
