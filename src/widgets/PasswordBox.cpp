/*
 * Turns an existing line edit into a masked password box, with an optional limit in GBK bytes.
 */
#include "widgets/PasswordBox.h"

#include "widgets/GbkLengthValidator.h"

#include <QLineEdit>

namespace quellora {

void MakePasswordBox(QLineEdit *box, int maxBytes) {
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  if (maxBytes > 0) box->setValidator(new GbkLengthValidator(maxBytes, box));
}

}  // namespace quellora
