#include "widgets/PasswordBox.h"

#include "common/Gbk.h"

#include <QLineEdit>

#include <algorithm>

namespace quellora {

GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject *parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State GbkLengthValidator::validate(QString &input, int &pos) const {
  if (GbkByteCount(input) <= maxBytes_) return Acceptable;
  // After typing or pasting the cursor stands right behind the inserted text.
  const QString after = input.mid(pos);
  const int afterBytes = GbkByteCount(after);
  if (afterBytes > maxBytes_) {
    input = GbkCut(input, maxBytes_);
    pos = std::min(pos, int(input.size()));
  } else {
    const QString before = GbkCut(input.left(pos), maxBytes_ - afterBytes);
    input = before + after;
    pos = int(before.size());
  }
  return Acceptable;
}

void MakePasswordBox(QLineEdit *box, int maxBytes) {
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  if (maxBytes > 0) box->setValidator(new GbkLengthValidator(maxBytes, box));
}

}  // namespace quellora
