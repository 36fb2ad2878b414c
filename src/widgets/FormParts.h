#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QString>

namespace quellora {

class GraphicButton;

// The tag a skin reads to dress a control.
void SetTag(QWidget *control, const QString &tag);

// A caption beside a control, right-aligned unless told otherwise.
QLabel *Caption(const QString &text, QWidget *parent, const QRect &geometry,
                Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// Sets the label's text in the font it inherits, made smaller a pixel at a time while the text
// is wider than the label, so that a long text shows whole rather than losing both ends.
void SetTextShrunkToFit(QLabel *label, const QString &text);

// A list whose columns are laid out to the pixel never scrolls sideways. Without this a click on
// a cell wider than the room left beside the vertical scroll bar slides every column out from
// under its header, and nothing slides them back.
void KeepColumnsInPlace(QAbstractScrollArea *list);

// Widens a line edit, never narrows it, so that the widest of `texts` shows whole in its font.
void WidenToFit(QLineEdit *box, const QStringList &texts);

// A text button with its skin icon: "T" + icon + caption as its tag.
GraphicButton *TextButton(const QString &name, const QString &icon, const QString &caption,
                          QWidget *parent, const QRect &geometry);

}  // namespace quellora
