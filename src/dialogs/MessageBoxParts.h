#pragma once

class QDialog;
class QLabel;
class QPushButton;
class QString;

namespace quellora {

class GraphicButton;

// Shared construction of the notice and confirm windows.
QLabel *MakeMessageLabel(QDialog *box, const QString &message);
// The width the label needs to draw its widest line without wrapping it.
int DrawnTextWidth(const QLabel *label);
// A standard button that is never seen but holds the keyboard focus, so the keys reach the box;
// while it has the focus, `shows` carries the focus mark.
QPushButton *MakeFocusHolder(QDialog *box, const QString &objectName, GraphicButton *shows);
// Centres the box horizontally on its screen (vertically too, which nothing prescribes).
void CentreOnScreen(QDialog *box);
bool IsEnterKey(int key);

}  // namespace quellora
