#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

namespace quellora {

class GraphicButton;

// The tag a skin reads to dress a control.
void SetTag(QWidget *control, const QString &tag);

// A caption beside a control, right-aligned unless told otherwise.
QLabel *Caption(const QString &text, QWidget *parent, const QRect &geometry,
                Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// A text button with its skin icon: "T" + icon + caption as its tag.
GraphicButton *TextButton(const QString &name, const QString &icon, const QString &caption,
                          QWidget *parent, const QRect &geometry);

}  // namespace quellora
