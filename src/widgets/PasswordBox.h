#pragma once

#include <QValidator>

class QLineEdit;

namespace quellora {

// Keeps the text of an edit box within a number of GBK bytes, the unit the stored data and the
// password digest count in. Typed or pasted text is kept as far as it fits, as a character limit
// would keep it: the text around the cursor stays and the tail of what was just inserted goes.
class GbkLengthValidator : public QValidator {
  Q_OBJECT
 public:
  GbkLengthValidator(int maxBytes, QObject *parent);
  State validate(QString &input, int &pos) const override;
  int MaxBytes() const { return maxBytes_; }

 private:
  int maxBytes_;
};

// Makes `box` a password box that shows a "*" for every character, whatever mask the style would
// choose; with maxBytes > 0 its text holds at most that many GBK bytes.
void MakePasswordBox(QLineEdit *box, int maxBytes = 0);

}  // namespace quellora
