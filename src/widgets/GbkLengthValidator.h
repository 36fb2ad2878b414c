#pragma once

#include <QValidator>

namespace quellora {

// Keeps the text of an edit box within a number of GBK bytes, the unit the stored data and the
// password digest count in. Typed or pasted text is kept as far as it fits, as a character limit
// would keep it: the text around the cursor stays and the tail of what was just inserted goes.
// A digits-only box refuses any other character outright.
class GbkLengthValidator : public QValidator {
  Q_OBJECT
 public:
  enum class Accepts { AnyText, DigitsOnly };

  // maxBytes <= 0: no limit on the length.
  GbkLengthValidator(int maxBytes, QObject *parent, Accepts accepts = Accepts::AnyText);
  State validate(QString &input, int &pos) const override;
  int MaxBytes() const { return maxBytes_; }

 private:
  int maxBytes_;
  Accepts accepts_;
};

}  // namespace quellora
